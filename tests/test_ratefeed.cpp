/*
 * Checks that RateFeedToRateText turns a currency feed in XML into CODE=rate lines ending in CR
 * LF, and gives an empty optional for a feed it must not take. The bodies come from TestFeeds, and
 * all tests but the first fetch their rows from the _data function beside them. The day that
 * counts as today is an argument of each call, which lets dateBounds pin it to a fixed date and
 * try the limits around it.
 */
#include "TestFeeds.h"

#include "online/U_RateFeed.h"

#include <QtTest>

// The central bank's daily feed read into rate file text.
class TestRateFeed : public QObject
{
    Q_OBJECT

private slots:
    void dailyFeedGivesTheRateFile();
    void conversion_data();
    void conversion();
    void hostileFeedGivesNothing_data();
    void hostileFeedGivesNothing();
    void oddDateGivesNothing_data();
    void oddDateGivesNothing();
    void dateBounds_data();
    void dateBounds();
};

void TestRateFeed::dailyFeedGivesTheRateFile()
{
    const std::optional<QByteArray> text =
        RateFeedToRateText(TestFeeds::DailyFeed(), TestFeeds::Today());
    QVERIFY(text);
    QCOMPARE(*text, TestFeeds::DailyRates());
}

void TestRateFeed::conversion_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray small = TestFeeds::SmallFeed();
    const QByteArray smallRates = "USD=1.1415\r\nJPY=185.31\r\n";
    QTest::newRow("rates in the feed's order, CR LF after each") << small << smallRates;
    // The zeros must survive: a reader that went through a number and back would write 0001.10 as
    // 1.1 and 185.3100 as 185.31.
    QTest::newRow("rate text kept as written")
        << QByteArray(small).replace("185.31", "185.3100").replace("1.1415", "0001.10")
        << QByteArray("USD=0001.10\r\nJPY=185.3100\r\n");
    // The value has 18 significant digits, more than a double keeps exactly, so only copied text
    // passes.
    QTest::newRow("twenty characters are not rounded")
        << QByteArray(small).replace("185.31", "0.123456789012345678")
        << QByteArray("USD=1.1415\r\nJPY=0.123456789012345678\r\n");
    // The rule of a rate file's values, which either edition reads.
    QTest::newRow("decimal comma") << QByteArray(small).replace("185.31", "185,31")
                                   << QByteArray("USD=1.1415\r\nJPY=185,31\r\n");
    QTest::newRow("integer rate") << QByteArray(small).replace("185.31", "185")
                                  << QByteArray("USD=1.1415\r\nJPY=185\r\n");
    // The second dated Cube goes in behind the first, before the closing tag of the Cube around
    // them both; its GBP must be missing from the result.
    QTest::newRow("only the first dated Cube")
        << QByteArray(small).replace("\t</Cube>\n</gesmes:Envelope>",
                                     "\t\t<Cube time='1999-01-04'>\n"
                                     "\t\t\t<Cube currency='GBP' rate='0.85'/>\n"
                                     "\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>")
        << smallRates;
    // The first replacement needs the colon after gesmes and so leaves the declaration
    // xmlns:gesmes= to the second. Once the default namespace is bound to r, the Cube tags need
    // that prefix too.
    QTest::newRow("other prefixes for the same namespaces")
        << QByteArray(small)
               .replace("gesmes:", "g:")
               .replace("xmlns:gesmes", "xmlns:g")
               .replace("xmlns=\"http://www.ecb", "xmlns:r=\"http://www.ecb")
               .replace("<Cube", "<r:Cube")
               .replace("</Cube", "</r:Cube")
        << smallRates;
    QTest::newRow("double quotes, comments and no declaration")
        << QByteArray(small)
               .replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "<!-- today -->")
               .replace('\'', '"')
        << smallRates;
    // &#46; is the decimal reference for the full stop, so the value resolves to 185.31.
    QTest::newRow("character references resolve within the rules")
        << QByteArray(small).replace("185.31", "185&#46;31") << smallRates;
}

void TestRateFeed::conversion()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const std::optional<QByteArray> text = RateFeedToRateText(body, TestFeeds::Today());
    // QVERIFY returns from the test on failure, so an empty optional is not dereferenced below.
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

void TestRateFeed::hostileFeedGivesNothing_data()
{
    TestFeeds::AddHostileRows();
}

void TestRateFeed::hostileFeedGivesNothing()
{
    QFETCH(QByteArray, body);
    const std::optional<QByteArray> text = RateFeedToRateText(body, TestFeeds::Today());
    QVERIFY2(!text, text ? text->constData() : "");
}

void TestRateFeed::oddDateGivesNothing_data()
{
    // Rows need their column first. AddHostileRows above is called without one, so it has to bring
    // its own.
    QTest::addColumn<QByteArray>("body");
    TestFeeds::AddOddDateRows();
}

// A feed good but for its date gives nothing, and says why.
void TestRateFeed::oddDateGivesNothing()
{
    QFETCH(QByteArray, body);
    QString fault;
    const std::optional<QByteArray> text = RateFeedToRateText(body, TestFeeds::Today(), &fault);
    QVERIFY2(!text, text ? text->constData() : "");
    QVERIFY2(fault.startsWith(QLatin1String("a feed")), qPrintable(fault));
}

void TestRateFeed::dateBounds_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("taken");
    // Today is 6 July 2026 in universal time.
    QTest::newRow("today") << "2026-07-06" << true;
    QTest::newRow("tomorrow, as east of the bank it may be") << "2026-07-07" << true;
    QTest::newRow("the day after tomorrow") << "2026-07-08" << false;
    // 22 June is 14 days before 6 July and is taken; 21 June is 15 days before and is not.
    QTest::newRow("two weeks ago") << "2026-06-22" << true;
    QTest::newRow("two weeks and a day ago") << "2026-06-21" << false;
    QTest::newRow("29 February of another year") << "2026-02-29" << false;
    QTest::newRow("month 13") << "2026-13-01" << false;
    QTest::newRow("day 00") << "2026-07-00" << false;
    QTest::newRow("a sign before the year") << "+026-07-06" << false;
    // The bytes D9 A2 are U+0662, the Arabic-Indic two. The literal is split because a hex escape
    // runs on through hex digits, so that 026 would otherwise become part of it.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\xd9\xa2"
                                                              "026-07-06")
                                         << false;
}

void TestRateFeed::dateBounds()
{
    QFETCH(QString, date);
    QFETCH(bool, taken);
    const QDate today(2026, 7, 6);
    QCOMPARE(RateFeedDateFault(date, today).isEmpty(), taken);
    // The date of the rates decides, through the whole reading.
    const QByteArray feed = TestFeeds::Dated(TestFeeds::SmallFeed(), date.toUtf8());
    QCOMPARE(RateFeedToRateText(feed, today).has_value(), taken);
}

QTEST_MAIN(TestRateFeed)
#include "test_ratefeed.moc"
