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
};

void TestRateFeed::dailyFeedGivesTheRateFile()
{
    const std::optional<QByteArray> text = RateFeedToRateText(TestFeeds::DailyFeed());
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
    QTest::newRow("rate text kept as written")
        << QByteArray(small).replace("185.31", "185.3100").replace("1.1415", "0001.10")
        << QByteArray("USD=0001.10\r\nJPY=185.3100\r\n");
    QTest::newRow("many digits are not rounded")
        << QByteArray(small).replace("185.31", "0.12345678901234567890123")
        << QByteArray("USD=1.1415\r\nJPY=0.12345678901234567890123\r\n");
    QTest::newRow("integer rate") << QByteArray(small).replace("185.31", "185")
                                  << QByteArray("USD=1.1415\r\nJPY=185\r\n");
    QTest::newRow("only the first dated Cube")
        << QByteArray(small).replace("\t</Cube>\n</gesmes:Envelope>",
                                     "\t\t<Cube time='2026-07-03'>\n"
                                     "\t\t\t<Cube currency='GBP' rate='0.85'/>\n"
                                     "\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>")
        << smallRates;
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
    QTest::newRow("character references resolve within the rules")
        << QByteArray(small).replace("185.31", "185&#46;31") << smallRates;
}

void TestRateFeed::conversion()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const std::optional<QByteArray> text = RateFeedToRateText(body);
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
    const std::optional<QByteArray> text = RateFeedToRateText(body);
    QVERIFY2(!text, text ? text->constData() : "");
}

QTEST_MAIN(TestRateFeed)
#include "test_ratefeed.moc"
