/*
 * Exercises a currency converter through its public calls: what is chosen when a table arrives,
 * what an amount becomes, and what a table that comes later changes. The two sides are indices
 * into the rate lines, -1 standing for none, and a flag says which side is the source. The bigger
 * tests are pairs: a _data method lays out rows of lines, indices and expected values, and the
 * method of the same name fetches them, builds a fresh converter and compares. No converter is
 * shared between tests.
 */
#include "core/TConverter.h"
#include "core/U_Errors.h"

#include <QtTest>

namespace {

// Lines go in unparsed and in order, so a malformed one such as "USD=abc" or "" still takes up an
// index that a row can choose.
TRateList Table(const QStringList &lines)
{
    TRateList rates;
    for (const QString &line : lines)
        rates.append(line);
    return rates;
}

// A converter holding the lines with those choices and that direction.
TConverter Converter(const QStringList &lines, int first, int second, bool fromSecond)
{
    TConverter converter(u'.');
    // SetRates makes a choice of its own (0 and 1 when there are two lines), so Choose has to come
    // after it or the row's indices would be lost.
    converter.SetRates(Table(lines));
    converter.Choose(first, second);
    converter.SetFromSecond(fromSecond);
    return converter;
}

// The order matters, as the rows below refer to these lines by index: 0 EUR, 1 USD, 2 JPY, 3 GBP.
// A rate is the amount one euro buys.
const QStringList Ecb = {"EUR=1.00", "USD=2", "JPY=160", "GBP=0.5"};

} // namespace

class TestConverter : public QObject
{
    Q_OBJECT

private slots:
    void startsAsTheWindowDoes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("euro first, the file's first line second") << Ecb << 0 << 1;
        // The default second is index 1, which a table of one line does not have.
        QTest::newRow("euro line alone: no second") << QStringList{"EUR=1.00"} << 0 << -1;
        QTest::newRow("no table: nothing chosen") << QStringList() << -1 << -1;
    }
    void startsAsTheWindowDoes()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, first);
        QFETCH(int, second);
        TConverter converter(u'.');
        converter.SetRates(Table(lines));
        QCOMPARE(converter.First(), first);
        QCOMPARE(converter.Second(), second);
        QVERIFY(!converter.FromSecond());
        // Neither index is pulled back to the nearest line, and neither side keeps its earlier
        // choice.
        converter.Choose(7, -3); // past the table: none
        QCOMPARE(converter.First(), -1);
        QCOMPARE(converter.Second(), -1);
    }

    void converts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("fromSecond");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("result"); // NaN: nothing converts
        QTest::addColumn<QString>("error");
        const double none = qQNaN();
        QTest::newRow("euro into a rate of 2") << Ecb << 0 << 1 << false << 1.0 << 2.0 << "";
        // 10 / 2 = 5 euros, then 5 * 0.5 = 2.5.
        QTest::newRow("divided by the source's rate, then times the target's")
            << QStringList{"EUR=1.00", "A=2", "B=0.5"} << 1 << 2 << false << 10.0 << 2.5 << "";
        // The same indices as in the row above, but B is now the source: 5 / 0.5 = 10 euros, then
        // 10 * 2 = 20.
        QTest::newRow("from the second side: the second is the source")
            << QStringList{"EUR=1.00", "A=2", "B=0.5"} << 1 << 2 << true << 5.0 << 20.0 << "";
        QTest::newRow("same currency on both sides") << Ecb << 2 << 2 << false << 7.5 << 7.5 << "";
        QTest::newRow("code in other letters")
            << QStringList{"EUR=1.00", "usd=2"} << 0 << 1 << false << 3.0 << 6.0 << "";
        QTest::newRow("a second euro line converts at the first one's rate")
            << QStringList{"EUR=1.00", "EUR=3"} << 0 << 1 << false << 4.0 << 4.0 << "";
        // No choice is not an error: the result is empty and no message is raised, unlike in the
        // rows below.
        QTest::newRow("no second currency: nothing converts")
            << QStringList{"EUR=1.00"} << 0 << -1 << false << 1.0 << none << "";
        QTest::newRow("a rate that is no number")
            << QStringList{"EUR=1.00", "USD=abc"} << 0 << 1 << false << 1.0 << none
            << "'abc' is not a valid floating point value";
        QTest::newRow("a line without \"=\" has no rate")
            << QStringList{"EUR=1.00", ""} << 0 << 1 << false << 1.0 << none
            << "'' is not a valid floating point value";
        QTest::newRow("a source rate of 0") << QStringList{"EUR=1.00", "ZZZ=0"} << 1 << 0 << false
                                            << 1.0 << none << "Floating point division by zero";
        // 0 / 0 has no value, whereas 1 / 0 is a division by zero, so the two carry different
        // messages.
        QTest::newRow("a source rate of 0 and an amount of 0")
            << QStringList{"EUR=1.00", "ZZZ=0"} << 1 << 0 << false << 0.0 << none
            << "Invalid floating point operation";
        // 1e300 / 1 * 1e300 would be 1e600, beyond the largest double of about 1.8e308.
        QTest::newRow("a result too large") << QStringList{"EUR=1.00", "BIG=1e300"} << 0 << 1
                                            << false << 1e300 << none << "Floating point overflow";
    }
    void converts()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, fromSecond);
        QFETCH(double, amount);
        QFETCH(double, result);
        QFETCH(QString, error);
        const TConverter converter = Converter(lines, first, second, fromSecond);
        QString raised;
        // Stays empty when Convert throws, so error rows and the row without a second currency
        // both expect NaN; the message alone tells them apart.
        std::optional<double> converted;
        try {
            converted = converter.Convert(amount);
        } catch (const TError &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(converted.has_value(), !qIsNaN(result));
        if (converted)
            QCOMPARE(*converted, result);
    }

    // Rates that come while the window is open: each side keeps its
    // currency where the new table has it, and a table at which the source
    // amount does not convert leaves everything as it was.
    void takesLateRates_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("fromSecond");
        QTest::addColumn<QStringList>("late");
        // When false, the old lines and both old indices have to survive.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("newFirst");
        QTest::addColumn<int>("newSecond");
        QTest::newRow("both currencies kept where they moved")
            << Ecb << 3 << 2 << false << QStringList{"EUR=1.00", "JPY=161", "GBP=0.51"} << true << 2
            << 1;
        // JPY is gone, so the second side falls back to index 1, here GBP, while the first keeps
        // EUR.
        QTest::newRow("a currency the table lacks starts afresh")
            << Ecb << 0 << 2 << false << QStringList{"EUR=1.00", "GBP=0.5", "USD=2"} << true << 0
            << 1;
        QTest::newRow("too short a table for a fresh start leaves none")
            << Ecb << 0 << 2 << false << QStringList{"EUR=1.00"} << true << 0 << -1;
        QTest::newRow("codes matched as written")
            << Ecb << 0 << 1 << false << QStringList{"EUR=1.00", "GBP=0.5", "usd=2"} << true << 0
            << 1;
        QTest::newRow("nothing chosen before: chosen as at start-up")
            << QStringList() << -1 << -1 << false << Ecb << true << 0 << 1;
        QTest::newRow("a broken rate nobody chose is taken")
            << Ecb << 0 << 1 << false << QStringList{"EUR=1.00", "USD=2", "JPY=abc"} << true << 0
            << 1;
        QTest::newRow("refused: the chosen source's rate is no number")
            << Ecb << 1 << 0 << false << QStringList{"EUR=1.00", "USD=abc"} << false << 1 << 0;
        QTest::newRow("refused: the chosen target's rate is no number")
            << Ecb << 0 << 1 << false << QStringList{"EUR=1.00", "USD=abc"} << false << 0 << 1;
        // With the direction reversed USD is the source, and 1 / 0 fails. As the target in the
        // next row it gives 1 / 1 * 0 = 0, a valid result.
        QTest::newRow("refused: a source rate of 0, counted from the second side")
            << Ecb << 0 << 1 << true << QStringList{"EUR=1.00", "USD=0"} << false << 0 << 1;
        QTest::newRow("the same rate of 0 on the target side is taken")
            << Ecb << 0 << 1 << false << QStringList{"EUR=1.00", "USD=0"} << true << 0 << 1;
        QTest::newRow("refused: a fresh start's currency does not convert")
            << Ecb << 0 << 2 << false << QStringList{"EUR=1.00", "XXX=,"} << false << 0 << 2;
    }
    void takesLateRates()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, fromSecond);
        QFETCH(QStringList, late);
        QFETCH(bool, taken);
        QFETCH(int, newFirst);
        QFETCH(int, newSecond);
        TConverter converter = Converter(lines, first, second, fromSecond);
        // 1.0 is the source amount the new table is tried with before it is taken.
        QCOMPARE(converter.TakeRates(Table(late), 1.0), taken);
        QCOMPARE(converter.RateList().ToStringList(), taken ? late : lines);
        QCOMPARE(converter.First(), newFirst);
        QCOMPARE(converter.Second(), newSecond);
        QCOMPARE(converter.FromSecond(), fromSecond);
    }

    // Lines another source filled in say where they came from; the rate
    // file's say nothing, and a new table brings its own.
    void linesKeepTheirOrigin()
    {
        const TRateOrigin un{QStringLiteral("UN"), QDate(2026, 11, 1)};
        TConverter converter(u'.');
        // Origins are matched to lines by index; an empty one marks a line of the rate file.
        converter.SetRates(Table({"EUR=1.00", "USD=2", "ARS=2000"}), {{}, {}, un});
        QCOMPARE(converter.Origin(2), un);
        QCOMPARE(converter.Origin(1), TRateOrigin());
        QCOMPARE(converter.Origin(3), TRateOrigin()); // past the table
        converter.Choose(0, 2);
        QVERIFY(converter.TakeRates(Table({"EUR=1.00", "ARS=2100", "USD=2"}), 1.0,
                                    {{}, {QStringLiteral("UN"), QDate(2026, 12, 1)}}));
        QCOMPARE(converter.Second(), 1);
        // The name is UN in both tables, so the date is what tells the new origin from the old.
        QCOMPARE(converter.Origin(1).Day, QDate(2026, 12, 1));
        QCOMPARE(converter.Origin(2), TRateOrigin());
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestConverter)
#include "test_converter.moc"
