// Compiled once, linked and run as each edition: what the rate history chart
// tells a screen reader of its range, and the day its cursor is on as the
// keys and the pointer move it.

#include "controls/TRateChart.h"
#include "core/Edition.h"
#include "core/U_WorldRates.h"

#include <QAccessible>
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>

Q_DECLARE_METATYPE(TRateSeries)
Q_DECLARE_METATYPE(TChartRange)

namespace {

const bool German = &Edition() == &GermanEdition();

// The user's formats as each edition's users would have them.
QLocale UserLocale()
{
    return German ? QLocale(QLocale::German, QLocale::Germany)
                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

TRateSeries Series(const char *first, const char *second, TSeriesKind kind,
                   std::vector<TRatePoint> points)
{
    return {QString::fromLatin1(first), QString::fromLatin1(second), kind, std::move(points)};
}

// Rates on the business days from a Monday on: base, base + step, ...
std::vector<TRatePoint> BusinessDays(QDate monday, int count, double base, double step)
{
    std::vector<TRatePoint> points;
    for (QDate day = monday; int(points.size()) < count; day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            points.push_back({day, base + step * double(points.size())});
    return points;
}

// A hundred business days of EUR/USD, 3 Aug to 18 Dec 2026, from 1.1000
// up by 0.0010 a day.
const QDate LongFirst(2026, 8, 3);
TRateSeries LongSeries()
{
    return Series("EUR", "USD", TSeriesKind::Daily, BusinessDays(LongFirst, 100, 1.1, 0.001));
}

// What a day of the long series is heard as.
QString Heard(QDate day)
{
    const std::vector<TRatePoint> points = LongSeries().Points;
    for (const TRatePoint &point : points)
        if (point.Day == day)
            return FormatWorldDay(day) + QStringLiteral(": ")
                   + UserLocale().toString(point.Rate, 'f', 4);
    return QStringLiteral("(no such day: %1)").arg(day.toString(Qt::ISODate));
}

QString FocusedDay(TRateChart &chart)
{
    QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(&chart)->focusChild();
    return focused ? focused->text(QAccessible::Name) : QStringLiteral("(nothing focused)");
}

// A chart shown in a window of its own, with the keyboard focus.
class TShownChart
{
public:
    explicit TShownChart(const TRateSeries &series, TChartRange range = TChartRange::All,
                         QSize size = QSize(480, 240))
        : Chart(UserLocale())
    {
        Chart.SetSeries(series);
        Chart.SetRange(range);
        Chart.resize(size);
        Chart.show();
        Chart.activateWindow();
        Chart.setFocus();
        Ready = QTest::qWaitForWindowActive(&Chart) && Chart.hasFocus();
    }

    TRateChart Chart;
    bool Ready = false;
};

// The contrast of two colours, as the web's accessibility guidelines count it.
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
               + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette Palette(QColor base, QColor text, QColor highlight)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Highlight, highlight);
    return palette;
}

} // namespace

class TestRateChart : public QObject
{
    Q_OBJECT

private slots:
    // The range summed up, as the chart's accessible description, in the
    // edition's words and the user's numbers.
    void description_data()
    {
        QTest::addColumn<TRateSeries>("series");
        QTest::addColumn<TChartRange>("range");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");

        QTest::newRow("rising")
            << Series("EUR", "USD", TSeriesKind::Daily,
                      {{{2026, 12, 7}, 1.17},
                       {{2026, 12, 8}, 1.1612},
                       {{2026, 12, 9}, 1.19},
                       {{2026, 12, 10}, 1.2115}})
            << TChartRange::All
            << "7 Dec 2026 to 10 Dec 2026: lowest 1.1612 on 8 Dec 2026, highest 1.2115 on "
               "10 Dec 2026, up 3.5 %"
            << "7. Dez. 2026 bis 10. Dez. 2026: tiefster Kurs 1,1612 am 8. Dez. 2026, "
               "höchster 1,2115 am 10. Dez. 2026, gestiegen um 3,5 %";
        QTest::newRow("falling, two decimals for a rate in the hundreds")
            << Series("EUR", "JPY", TSeriesKind::Daily,
                      {{{2026, 12, 1}, 160.5}, {{2026, 12, 2}, 158.25}, {{2026, 12, 3}, 155.0}})
            << TChartRange::All
            << "1 Dec 2026 to 3 Dec 2026: lowest 155.00 on 3 Dec 2026, highest 160.50 on "
               "1 Dec 2026, down 3.4 %"
            << "1. Dez. 2026 bis 3. Dez. 2026: tiefster Kurs 155,00 am 3. Dez. 2026, "
               "höchster 160,50 am 1. Dez. 2026, gefallen um 3,4 %";
        QTest::newRow("back where it began, the first of equal rates named")
            << Series("EUR", "CHF", TSeriesKind::Daily,
                      {{{2026, 12, 1}, 0.93}, {{2026, 12, 2}, 0.95}, {{2026, 12, 3}, 0.93}})
            << TChartRange::All
            << "1 Dec 2026 to 3 Dec 2026: lowest 0.9300 on 1 Dec 2026, highest 0.9500 on "
               "2 Dec 2026, unchanged"
            << "1. Dez. 2026 bis 3. Dez. 2026: tiefster Kurs 0,9300 am 1. Dez. 2026, "
               "höchster 0,9500 am 2. Dez. 2026, unverändert";
        QTest::newRow("a single day")
            << Series("EUR", "USD", TSeriesKind::Daily, {{{2026, 12, 10}, 1.2115}})
            << TChartRange::Year << "10 Dec 2026: 1.2115"
            << "10. Dez. 2026: 1,2115";
        QTest::newRow("monthly, grouped thousands")
            << Series("EUR", "ARS", TSeriesKind::Monthly,
                      {{{2026, 9, 1}, 1450.5}, {{2026, 10, 1}, 1502.25}, {{2026, 11, 1}, 1498.75}})
            << TChartRange::Year
            << "Monthly rates, 1 Sep 2026 to 1 Nov 2026: lowest 1,450.50 on 1 Sep 2026, "
               "highest 1,502.25 on 1 Oct 2026, up 3.3 %"
            << "Monatskurse, 1. Sept. 2026 bis 1. Nov. 2026: tiefster Kurs 1.450,50 am "
               "1. Sept. 2026, höchster 1.502,25 am 1. Okt. 2026, gestiegen um 3,3 %";
        QTest::newRow("monthly, the month in force when the range begins")
            << Series("EUR", "ARS", TSeriesKind::Monthly,
                      {{{2026, 9, 1}, 1450.5}, {{2026, 10, 1}, 1502.25}, {{2026, 11, 1}, 1498.75}})
            << TChartRange::Month
            << "Monthly rates, 1 Oct 2026 to 1 Nov 2026: lowest 1,498.75 on 1 Nov 2026, "
               "highest 1,502.25 on 1 Oct 2026, down 0.2 %"
            << "Monatskurse, 1. Okt. 2026 bis 1. Nov. 2026: tiefster Kurs 1.498,75 am "
               "1. Nov. 2026, höchster 1.502,25 am 1. Okt. 2026, gefallen um 0,2 %";
        QTest::newRow("fixed by law, every digit of the parity")
            << Series("EUR", "XOF", TSeriesKind::Fixed, {{{1999, 1, 1}, 655.957}})
            << TChartRange::Year << "Fixed by law: 1 EUR = 655.957 XOF"
            << "Gesetzlich festgelegt: 1 EUR = 655,957 XOF";
        QTest::newRow("no days") << Series("EUR", "USD", TSeriesKind::Daily, {}) << TChartRange::All
                                 << "No history kept yet"
                                 << "Noch kein Verlauf gespeichert";
        QTest::newRow("days without a date or a finite rate, or out of order, left out")
            << Series("EUR", "USD", TSeriesKind::Daily,
                      {{{2026, 12, 1}, 1.1},
                       {QDate(), 1.3},
                       {{2026, 12, 2}, std::nan("")},
                       {{2026, 12, 3}, std::numeric_limits<double>::infinity()},
                       {{2026, 11, 30}, 0.5},
                       {{2026, 12, 4}, 1.2}})
            << TChartRange::All
            << "1 Dec 2026 to 4 Dec 2026: lowest 1.1000 on 1 Dec 2026, highest 1.2000 on "
               "4 Dec 2026, up 9.1 %"
            << "1. Dez. 2026 bis 4. Dez. 2026: tiefster Kurs 1,1000 am 1. Dez. 2026, "
               "höchster 1,2000 am 4. Dez. 2026, gestiegen um 9,1 %";
        QTest::newRow("a month of a longer series")
            << Series("EUR", "USD", TSeriesKind::Daily,
                      {{{2026, 10, 1}, 1.05},
                       {{2026, 10, 30}, 1.25},
                       {{2026, 11, 2}, 1.15},
                       {{2026, 11, 10}, 1.2},
                       {{2026, 11, 30}, 1.18}})
            << TChartRange::Month
            << "2 Nov 2026 to 30 Nov 2026: lowest 1.1500 on 2 Nov 2026, highest 1.2000 on "
               "10 Nov 2026, up 2.6 %"
            << "2. Nov. 2026 bis 30. Nov. 2026: tiefster Kurs 1,1500 am 2. Nov. 2026, "
               "höchster 1,2000 am 10. Nov. 2026, gestiegen um 2,6 %";
    }
    void description()
    {
        QFETCH(TRateSeries, series);
        QFETCH(TChartRange, range);
        QFETCH(QString, english);
        QFETCH(QString, german);

        TRateChart chart(UserLocale());
        chart.SetSeries(series);
        chart.SetRange(range);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&chart);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Chart);
        QCOMPARE(reader->text(QAccessible::Name),
                 German ? QStringLiteral("Kursverlauf %1/%2").arg(series.First, series.Second)
                        : QStringLiteral("%1/%2 rate history").arg(series.First, series.Second));
        QCOMPARE(reader->text(QAccessible::Description), German ? german : english);
        // Its days are its children, none for a parity or an empty series.
        QCOMPARE(reader->childCount(), chart.RangeEnd() - chart.RangeBegin());
        // And it draws, whatever it was given.
        chart.resize(480, 240);
        QVERIFY(!chart.grab().isNull());
    }

    // The keys move the cursor from day to day, the day it is on focused for
    // a screen reader, named with its date and rate; the ends hold it. (A
    // key that leaves the cursor where it was is not in the list.)
    void cursorKeys_data()
    {
        QTest::addColumn<TChartRange>("range");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<QDate>>("days");

        const QDate last(2026, 12, 18);
        QTest::newRow("End, then Left a day back")
            << TChartRange::All << QList<int>{Qt::Key_End, Qt::Key_Left}
            << QList<QDate>{last, QDate(2026, 12, 17)};
        QTest::newRow("Left over a weekend")
            << TChartRange::All << QList<int>{Qt::Key_End,  Qt::Key_Left, Qt::Key_Left,
                                              Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}
            << QList<QDate>{last,           {2026, 12, 17}, {2026, 12, 16},
                            {2026, 12, 15}, {2026, 12, 14}, {2026, 12, 11}};
        QTest::newRow("Right and End hold at the newest day")
            << TChartRange::All << QList<int>{Qt::Key_End, Qt::Key_Right, Qt::Key_End}
            << QList<QDate>{last};
        QTest::newRow("Home, Left holds at the first day, Right")
            << TChartRange::All << QList<int>{Qt::Key_Home, Qt::Key_Left, Qt::Key_Right}
            << QList<QDate>{LongFirst, {2026, 8, 4}};
        QTest::newRow("Page Up a month on, Page Down a month back")
            << TChartRange::All << QList<int>{Qt::Key_Home, Qt::Key_PageUp, Qt::Key_PageDown}
            << QList<QDate>{LongFirst, {2026, 9, 3}, LongFirst};
        QTest::newRow("Page Down back to the last day before the month's date")
            << TChartRange::All << QList<int>{Qt::Key_End, Qt::Key_PageDown, Qt::Key_PageUp}
            << QList<QDate>{last, {2026, 11, 18}, last};
        QTest::newRow("a month on a Saturday: Page Up to the Monday after, Page Down to the Friday")
            << TChartRange::All
            << QList<int>{Qt::Key_Home, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown}
            << QList<QDate>{LongFirst, {2026, 9, 3}, {2026, 10, 5}, {2026, 9, 4}};
        QTest::newRow("Page Up holds at the newest day")
            << TChartRange::All << QList<int>{Qt::Key_End, Qt::Key_PageUp} << QList<QDate>{last};
        QTest::newRow("the first key without a cursor shows the newest day")
            << TChartRange::All << QList<int>{Qt::Key_Left} << QList<QDate>{last};
        QTest::newRow("a month's range: Home at its first day, Left holds there")
            << TChartRange::Month << QList<int>{Qt::Key_Home, Qt::Key_Left}
            << QList<QDate>{{2026, 11, 19}};
        QTest::newRow("a month's range: Page Down a tenth of it")
            << TChartRange::Month << QList<int>{Qt::Key_End, Qt::Key_PageDown}
            << QList<QDate>{last, {2026, 12, 16}};
    }
    void cursorKeys()
    {
        QFETCH(TChartRange, range);
        QFETCH(QList<int>, keys);
        QFETCH(QList<QDate>, days);

        TShownChart shown(LongSeries(), range);
        QVERIFY(shown.Ready);
        QCOMPARE(FocusedDay(shown.Chart), QStringLiteral("(nothing focused)"));
        QStringList heard;
        for (int key : keys) {
            QTest::keyClick(&shown.Chart, Qt::Key(key));
            const QString day = FocusedDay(shown.Chart);
            if (heard.isEmpty() || heard.last() != day)
                heard.append(day);
        }
        QStringList expected;
        for (QDate day : days)
            expected.append(Heard(day));
        QCOMPARE(heard, expected);
    }

    // What the newest day is heard as, in the edition's words and the
    // user's numbers.
    void newestDayWords()
    {
        TShownChart shown(LongSeries());
        QVERIFY(shown.Ready);
        QTest::keyClick(&shown.Chart, Qt::Key_End);
        QCOMPARE(FocusedDay(shown.Chart), German ? QStringLiteral("18. Dez. 2026: 1,1990")
                                                 : QStringLiteral("18 Dec 2026: 1.1990"));
    }

    // A shorter range takes the cursor to its nearest end; a day the new
    // range holds keeps it.
    void rangeMovesCursor()
    {
        TShownChart shown(LongSeries());
        QVERIFY(shown.Ready);
        QTest::keyClick(&shown.Chart, Qt::Key_Home);
        shown.Chart.SetRange(TChartRange::Month);
        QCOMPARE(FocusedDay(shown.Chart), Heard(QDate(2026, 11, 19)));
        shown.Chart.SetRange(TChartRange::Year);
        QCOMPARE(FocusedDay(shown.Chart), Heard(QDate(2026, 11, 19)));
        QCOMPARE(shown.Chart.RangeBegin(), 0);
        // The old days' interfaces went with the old range: the cursor's
        // day is the child at its own place.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&shown.Chart);
        QAccessibleInterface *focused = reader->focusChild();
        QVERIFY(focused);
        QCOMPARE(reader->child(reader->indexOfChild(focused)), focused);
        QVERIFY(focused->state().focused);
    }

    // The pointer shows the day nearest to it: at the plot's ends the first
    // and last day, and across it every day in turn, each from halfway to
    // the day before to halfway to the next, so that a Friday and a Monday
    // take a weekend's half each beside their own day, twice a midweek day.
    void pointer()
    {
        TShownChart shown(LongSeries(), TChartRange::All, QSize(1200, 240));
        QVERIFY(shown.Ready);
        TRateChart &chart = shown.Chart;
        const int y = chart.height() / 2;
        const std::vector<TRatePoint> &points = chart.Series().Points;
        QTest::mouseMove(&chart, QPoint(chart.width() - 2, y));
        QCOMPARE(chart.Cursor(), int(points.size()) - 1);
        QTest::mouseMove(&chart, QPoint(1, y));
        QCOMPARE(chart.Cursor(), 0);

        std::map<QDate, int> pixels; // how many columns show each day
        int previous = 0;
        for (int x = 0; x < chart.width(); ++x) {
            QTest::mouseMove(&chart, QPoint(x, y));
            QVERIFY2(chart.Cursor() == previous || chart.Cursor() == previous + 1,
                     qPrintable(QStringLiteral("at x %1: day %2 after %3")
                                    .arg(x)
                                    .arg(chart.Cursor())
                                    .arg(previous)));
            previous = chart.Cursor();
            ++pixels[points[size_t(previous)].Day];
        }
        QCOMPARE(int(pixels.size()), int(points.size()));
        const int friday = pixels[QDate(2026, 10, 2)];
        const int monday = pixels[QDate(2026, 10, 5)];
        const int wednesday = pixels[QDate(2026, 10, 7)];
        QVERIFY2(std::abs(friday - monday) <= 1 && friday >= 2 * wednesday - 1,
                 qPrintable(QStringLiteral("Friday %1, Monday %2, Wednesday %3 columns")
                                .arg(friday)
                                .arg(monday)
                                .arg(wednesday)));
        // With the focus on the chart, the day under the pointer is its focus.
        QCOMPARE(FocusedDay(chart), Heard(points.back().Day));
        // A screen reader's hit test finds the day whose strip it hits.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&chart);
        for (int index : {0, 37, 38, int(points.size()) - 1}) {
            QAccessibleInterface *day = reader->child(index);
            const QPoint centre = day->rect().center();
            QCOMPARE(reader->childAt(centre.x(), centre.y()), day);
            QTest::mouseMove(&chart, chart.mapFromGlobal(centre));
            QCOMPARE(chart.Cursor(), index);
        }
    }

    // The line stands out from the background by 3:1 and the labels by
    // 4.5:1 in any palette, also where the palette's own highlight or text
    // colour would not.
    void contrast_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << Palette(Qt::white, Qt::black, QColor(48, 140, 198));
        QTest::newRow("dark") << Palette(QColor(30, 30, 32), QColor(230, 230, 230),
                                         QColor(42, 130, 218));
        QTest::newRow("dark, a highlight as dark as the base")
            << Palette(QColor(30, 30, 32), QColor(230, 230, 230), QColor(30, 50, 90));
        QTest::newRow("light, a pale highlight and grey text")
            << Palette(Qt::white, QColor(170, 170, 170), QColor(255, 235, 150));
    }
    void contrast()
    {
        QFETCH(QPalette, palette);
        TRateChart chart(UserLocale());
        chart.setPalette(palette);
        // A straight rise: its marks sit at the ends, the middle holds only
        // the line and the grid.
        chart.SetSeries(
            Series("EUR", "USD", TSeriesKind::Daily, BusinessDays(LongFirst, 100, 1.1, 0.001)));
        chart.resize(480, 240);
        const QImage image = chart.grab().toImage();
        const QColor base = palette.color(QPalette::Base);
        int lineColumns = 0;
        for (int x = image.width() * 2 / 5; x < image.width() * 3 / 5; ++x) {
            bool line = false;
            for (int y = image.height() / 10; y < image.height() * 3 / 4 && !line; ++y)
                line = Contrast(image.pixelColor(x, y), base) >= 3;
            lineColumns += line ? 1 : 0;
        }
        QCOMPARE(lineColumns, image.width() * 3 / 5 - image.width() * 2 / 5);
        // The rate labels at the left.
        double text = 0;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < image.height() * 3 / 4; ++y)
                text = std::max(text, Contrast(image.pixelColor(x, y), base));
        QVERIFY2(text >= 4.5, qPrintable(QString::number(text)));
    }

    // A parity or an empty chart has no days to move through.
    void noDaysNoCursor_data()
    {
        QTest::addColumn<TRateSeries>("series");
        QTest::newRow("fixed") << Series("EUR", "XOF", TSeriesKind::Fixed,
                                         {{{1999, 1, 1}, 655.957}});
        QTest::newRow("empty") << Series("EUR", "USD", TSeriesKind::Daily, {});
    }
    void noDaysNoCursor()
    {
        QFETCH(TRateSeries, series);
        TShownChart shown(series);
        QVERIFY(shown.Ready);
        for (Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp})
            QTest::keyClick(&shown.Chart, key);
        QTest::mouseMove(&shown.Chart, QPoint(100, 100));
        QCOMPARE(shown.Chart.Cursor(), -1);
        QCOMPARE(FocusedDay(shown.Chart), QStringLiteral("(nothing focused)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&shown.Chart)->childCount(), 0);
    }
};

QTEST_MAIN(TestRateChart)
#include "test_ratechart.moc"
