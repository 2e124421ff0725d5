// File dates, the date-time number, the eight-hour rule and the update label's text.

#include "core/U_DateTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks helpers that share one number for a moment: days since 30 December 1899, with the time of
// day as the fraction. File times, ages and label text are all tested through that number, and 0
// doubles as the answer for a file that has no usable date. The slots share no state and build
// their own inputs, so their order does not matter. The label test is driven by a table and runs
// once per row of its _data slot.
class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void fileDate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rates.dat"));
        QCOMPARE(GetFileDate(path), 0.0);       // missing
        QCOMPARE(GetFileDate(dir.path()), 0.0); // a folder

        // Opening for writing creates the file, so this has to follow the missing-file check; it
        // stays open because setFileTime needs an open file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Stamps the file, then reads the stamp back through GetFileDate, so later lines can also
        // look at the time the last call left behind.
        auto dateOf = [&](const QDateTime &modified) {
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            return QDateTimeFromDateTime(GetFileDate(path));
        };
        // The tests run with TZ=UTC, so local time is universal time.
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 1, 500), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC));
        // Times are kept in steps of two seconds, rounded down: 16:00:01.500 above became
        // 16:00:00, while an even second stays as it is.
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC));
        QCOMPARE(GetFileDate(path) > 0, true);
        dateOf(QDateTime(QDate(1979, 12, 31), QTime(23, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0); // before file-system dates begin
        // The first moment past the upper end: like the last hour of 1979, it gives 0 and not a
        // wrapped or clamped date.
        dateOf(QDateTime(QDate(2108, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0);
    }

    void dateTimeRoundTrip()
    {
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
        // 1 January 1900 is two days after day 0, and 18:00 is 18/24 = 0.75 of a day.
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0), Qt::UTC)), 2.75);
        const QDateTime at(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC);
        // 16:00 is two thirds of a day, which a double cannot hold exactly; the comparison fails
        // if the way back loses even a millisecond.
        QCOMPARE(QDateTimeFromDateTime(DateTimeFromQDateTime(at)), at);
    }

    void eightHourRule()
    {
        const TDateTime file =
            DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(8, 0), Qt::UTC));
        auto at = [](int hour, int minute) {
            return DateTimeFromQDateTime(
                QDateTime(QDate(2026, 7, 6), QTime(hour, minute), Qt::UTC));
        };
        QVERIFY(!IsOlderThanEightHours(file, at(15, 59)));
        // The limit is strict: 8:00 to 16:00 is exactly eight hours and does not count as older,
        // one minute more does.
        QVERIFY(!IsOlderThanEightHours(file, at(16, 0)));
        QVERIFY(IsOlderThanEightHours(file, at(16, 1)));
        QVERIFY(IsOlderThanEightHours(0, at(0, 0))); // no file
    }

    // The update label's date: the locale's short date with a four-digit
    // year (the date 0 is 30 December 1899, not a 1999), then the long time
    // unless it is exactly midnight.
    void updateLabelDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QDateTime none(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        const QDateTime midnight(QDate(2026, 7, 6), QTime(0, 0), Qt::UTC);
        const QDateTime afternoon(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC);
        // Shares its last two year digits with day 0, so a formatter that guesses the century from
        // "99" fails one of the two rows.
        const QDateTime lastCentury(QDate(1999, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("en_US no file") << us << none << "12/30/1899";
        QTest::newRow("en_US midnight") << us << midnight << "7/6/2026";
        QTest::newRow("en_US afternoon") << us << afternoon << "7/6/2026 4:00:02 PM";
        QTest::newRow("en_US 1999") << us << lastCentury << "12/30/1999";
        QTest::newRow("en_GB no file") << gb << none << "30/12/1899";
        QTest::newRow("en_GB afternoon") << gb << afternoon << "06/07/2026 16:00:02";
        QTest::newRow("de_DE no file") << german << none << "30.12.1899";
        QTest::newRow("de_DE afternoon") << german << afternoon << "06.07.2026 16:00:02";
        QTest::newRow("de_DE 1999") << german << lastCentury << "30.12.1999";
        // The time zone goes with the brackets and blanks around it; quoted
        // text stays.
        QTest::newRow("ca_ES") << QLocale(QLocale::Catalan, QLocale::Spain) << afternoon
                               << "6/7/2026 16:00:02";
        QTest::newRow("yue_HK") << QLocale(QLocale::Cantonese, QLocale::HongKong) << afternoon
                                << "2026/7/6 \u4e0b\u53484:00:02";
        QTest::newRow("bg_BG") << QLocale(QLocale::Bulgarian, QLocale::Bulgaria) << afternoon
                               << "6.07.2026 \u0433. 16:00:02 \u0447.";
    }
    void updateLabelDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(FormatFileDate(DateTimeFromQDateTime(at), locale), text);
    }
};

// No window is needed, so a core application without a GUI runs the slots.
QTEST_GUILESS_MAIN(TestDateTime)
#include "test_datetime.moc"
