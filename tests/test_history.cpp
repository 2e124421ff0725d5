/*
 * Tests a euro-based rate history from XML body to kept file and on to the series drawn from it,
 * with a loopback HTTP server in place of the bank. Feeds are dated relative to today, read into
 * TRateHistory, merged, written as tab-separated text and compared byte for byte with what the
 * refresh or the on-demand fetch leaves on disk. Tests that fetch register their routes, start the
 * server, then build a program folder and a config pointing at both. Transfers report through
 * callbacks tied to a receiver object, so the tests keep the event loop turning while they wait
 * for a report.
 */
#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "core/U_DataFiles.h"
#include "core/U_RateHistory.h"
#include "core/U_WorldRates.h"
#include "online/CMSysUtils.h"
#include "online/U_History.h"
#include "online/U_Refresh.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

// The central bank's rate history: its XML read, the kept text, the merge,
// a pair's series, the refresh that keeps it and the whole history fetched
// on demand, against a loopback server.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills
    // the table for the slot of the same name, which then runs once per row.
    void readsTheRealNinetyDays();
    void keptTextReadsBack();
    void keptTextNotOfItsFormIsNoHistory_data();
    void keptTextNotOfItsFormIsNoHistory();
    void mergeGrowsAndIsBounded();
    void pairSeries();
    void worldPairSeries_data();
    void worldPairSeries();
    void wholeHistoryAddress_data();
    void wholeHistoryAddress();
    void refreshKeepsAndGrows();
    void hostileBodyKeepsTheHistory_data();
    void hostileBodyKeepsTheHistory();
    void stallingHistoryDelaysNothing();
    void specialFileIsNoHistory_data();
    void specialFileIsNoHistory();
    void fetchedOnlyWhenDue_data();
    void fetchedOnlyWhenDue();
    void wholeHistoryOnDemand();
    void wholeHistoryRefusesAPart();
    void wholeHistoryCancelled();
    void wholeHistoryClosedDuringIt();
};

namespace {

// The two names differ by "-90d" alone. THistoryStart::Config gives the refresh this one, and the
// whole-history fetch derives the other from it, so a test of the whole fetch serves WholePath
// without configuring it.
const QByteArray NinetyDaysPath = "/ecb/eurofxref-hist-90d.xml";
const QByteArray WholePath = "/ecb/eurofxref-hist.xml";

// The newest day the feeds carry by default. Being relative to today, it keeps the bodies within
// the reader's date limits on whatever day the tests run.
QDate Yesterday()
{
    return TestFeeds::Today().addDays(-1);
}

QByteArray NinetyDays(QDate newest = Yesterday())
{
    return TestFeeds::NinetyDays(newest);
}

// A body that cannot be read becomes an empty history here, without a message. The tests built on
// this then fail on their day counts; readsTheRealNinetyDays is the one that prints the reader's
// fault.
TRateHistory NinetyDaysHistory(QDate newest = Yesterday())
{
    return ReadHistoryFeed(NinetyDays(newest), TestFeeds::Today(), HistoryFeed::MaxSize)
        .value_or(TRateHistory());
}

// A history of one code a day for the days given, each at its own rate.
TRateHistory Days(const QString &code, QDate first, int count, double rate, int step = 1)
{
    // One column, so a single double is a full row for Append. The rate rises by 1 a day: count 3
    // at rate 1.1 gives 1.1, 2.1 and 3.1, which lets a test tell from a rate which day it came
    // from. With step 365 the days lie 365 days apart, not on the same date each year.
    TRateHistory history(QStringList{code});
    for (int i = 0; i < count; ++i) {
        const double value = rate + i;
        history.Append(first.addDays(qint64(i) * step), &value);
    }
    return history;
}

// The whole history as the bank would send it, newest first: every day from
// its first to yesterday, USD and JPY.
QByteArray WholeFeed()
{
    // Weekends are included, unlike in a real feed, which makes the body larger. The counter is 1
    // for yesterday, so the newest day has USD 1 + 1/1000 = 1.001 and JPY 101. That 1.001 is what
    // wholeHistoryOnDemand looks for, and it differs from the 1.2115 of the 90 days.
    QByteArray days;
    int i = 0;
    for (QDate day = Yesterday(); day >= RateHistory::FirstDay(); day = day.addDays(-1)) {
        ++i;
        days += "<Cube time=\"" + day.toString(Qt::ISODate).toLatin1() + "\">"
                + "<Cube currency=\"USD\" rate=\"" + QByteArray::number(1 + (i % 500) / 1000.0)
                + "\"/><Cube currency=\"JPY\" rate=\"" + QByteArray::number(100 + i % 50)
                + "\"/></Cube>\n";
    }
    // The namespaces must stay as they are: the reader refuses a body whose envelope has another
    // one, as the "another envelope" row shows.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gesmes:Envelope "
           "xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">"
           "<gesmes:subject>Reference rates</gesmes:subject><Cube>\n"
           + days + "</Cube></gesmes:Envelope>";
}

// A program folder whose rate file is stale and whose kept history is the
// text given (none when empty), and the refresh's config against a server.
struct THistoryStart
{
    explicit THistoryStart(const QByteArray &history = {})
    {
        // The file is written now, so it counts as stale to a refresh that is told the time is
        // Now() + 24h, and as fresh to one given the plain Now(), as in fetchedOnlyWhenDue.
        Folder.WriteRates("USD=2\r\nJPY=200\r\n");
        // Empty text leaves the file absent rather than writing one of zero bytes, which leaves
        // the name free for the pipe, folder or link of specialFileIsNoHistory.
        if (!history.isEmpty())
            Folder.WriteFile(QStringLiteral("rates-history.dat"), history);
    }

    QString HistoryFile() const { return Folder.FilePath(QStringLiteral("rates-history.dat")); }
    TOnlineConfig Config(const TTestHttpServer &server) const
    {
        // The rate address and the history address are separate routes on the same server, so a
        // test can let one answer while the other stalls or sends rubbish.
        TOnlineConfig config{server.Url(), server.Url() + QStringLiteral("/ezb/c_rates.php"),
                             ResolveDataPaths(Folder.ExecutablePath())};
        config.HistoryUrl = server.Url() + QString::fromLatin1(NinetyDaysPath);
        return config;
    }

    TProgramFolder Folder;
};

// A kept history of last autumn's 64 days, older than what the server has.
QByteArray OlderKeptText()
{
    // The 64 days span 88 calendar days and end 200 days before yesterday, so they share no day
    // with the 90 days the server sends. A merge of the two therefore has 64 + 64 = 128 days, and
    // an untouched file is easy to tell from a merged one.
    return RateHistoryText(NinetyDaysHistory(Yesterday().addDays(-200)));
}

// What a whole-history fetch told its receiver.
struct TWholeReport
{
    // Pairs of bytes received and bytes expected, in the order told.
    QList<std::pair<qint64, qint64>> Progress;
    // Stays empty until the fetch tells its end, so has_value() serves as the condition to wait
    // for, and an empty value after a close shows that nothing was told.
    std::optional<TSourceCheck> Ended;

    TWholeHistoryFetch::TProgress OnProgress()
    {
        // The callbacks hold this report's address: it must neither move nor go away while a fetch
        // can still call them.
        return [this](qint64 received, qint64 expected) { Progress.append({received, expected}); };
    }
    TWholeHistoryFetch::TEnded OnEnded()
    {
        return [this](const TSourceCheck &check) { Ended = check; };
    }
};

// Serves the first part of the body, then nothing until the server stops.
void ServeStallingPart(TTestHttpServer &server, const std::string &path, const QByteArray &body,
                       qsizetype part)
{
    // The handler runs on a server thread after this function has returned, so it takes its own
    // copy of the text. The server is held by reference, since the handler needs it to learn of
    // the stop.
    const std::string text = body.toStdString();
    server.Server().Get(
        path, [&server, text, part](const httplib::Request &, httplib::Response &response) {
            // The full length is announced although just a part is sent, so the client knows how
            // much is missing and goes on waiting for it.
            response.set_content_provider(
                text.size(), "text/xml",
                [&server, text, part](size_t offset, size_t, httplib::DataSink &sink) {
                    // httplib calls the provider again with the offset reached so far. The first
                    // call sends the part; the next comes with offset == part and stalls. The part
                    // must therefore be more than zero and less than the whole body.
                    if (offset == 0) {
                        sink.write(text.data(), size_t(part));
                        return true;
                    }
                    // The wait ends early when the server stops, so a test's teardown need not sit
                    // out the 30 seconds. Returning false then breaks off the response instead of
                    // completing it.
                    server.WaitUntilStopping(30s);
                    return false;
                });
        });
}

// Serves the body, its length announced, in steps of 128 KiB a few
// milliseconds apart, as a real network brings it.
void ServeInSteps(TTestHttpServer &server, const std::string &path, const QByteArray &body)
{
    const std::string text = body.toStdString();
    server.Server().Get(path, [text](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(
            text.size(), "text/xml", [text](size_t offset, size_t, httplib::DataSink &sink) {
                // The last step is what remains: a body of 300 KiB goes out as 128, 128 and 44
                // KiB. The pause between the steps gives the client time to report progress more
                // than once.
                const size_t step = std::min<size_t>(128 * 1024, text.size() - offset);
                std::this_thread::sleep_for(5ms);
                sink.write(text.data() + offset, step);
                return true;
            });
    });
}

// A stall limit of a minute is longer than the waits of the tests that use it, so a stalled
// transfer there ends through Cancel or the destructor and not by timing out on its own.
TDownloadOptions PatientOptions()
{
    TDownloadOptions options = QuickDownloadOptions();
    options.StallTimeout = 1min;
    return options;
}

} // namespace

void TestHistory::readsTheRealNinetyDays()
{
    // The fault text is handed to QVERIFY2 so that a refused feed names its reason in the test
    // output.
    QString fault;
    const std::optional<TRateHistory> history =
        ReadHistoryFeed(NinetyDays(), TestFeeds::Today(), HistoryFeed::MaxSize, &fault);
    QVERIFY2(history, qPrintable(fault));
    QCOMPARE(history->DayCount(), 64);
    QCOMPARE(history->Codes().size(), 32);
    QVERIFY(history->Codes().contains(QStringLiteral("HRK")));
    // A part of the history must not pass for all of it: the Whole flag decides whether a merge is
    // cut to ten years.
    QVERIFY(!history->Whole);
    QCOMPARE(history->LastDay(), Yesterday());
    // Ascending, whatever the body's order; the bank's 10 December 2020 is
    // yesterday, its 14 September 87 days before.
    QCOMPARE(history->FirstDay(), Yesterday().addDays(-87));
    // Columns are found by code, not by a fixed position, since their order belongs to the history
    // and not to the feed.
    const qsizetype usd = history->CodeIndex(u"USD");
    QCOMPARE(history->Rate(history->DayCount() - 1, usd), 1.2115);
    QCOMPARE(history->Rate(history->DayCount() - 1, history->CodeIndex(u"IDR")), 17088.21);
    // The cap is the reader's too.
    QVERIFY(!ReadHistoryFeed(NinetyDays(), TestFeeds::Today(), 1000, &fault));
    // The fault has to name the limit that was exceeded, here the 1000 bytes passed in.
    QVERIFY2(fault.contains(QStringLiteral("1000")), qPrintable(fault));
}

void TestHistory::keptTextReadsBack()
{
    // A merge takes a laid-over day as it is, without filling it up from the kept one. The two XYZ
    // days therefore lose their other rates, and XYZ is missing on the remaining days, so the text
    // has empty fields in both directions.
    TRateHistory history = NinetyDaysHistory();
    // A code not quoted on some day keeps its empty field.
    history = MergeHistory(history, Days(QStringLiteral("XYZ"), Yesterday().addDays(-3), 2, 0.5));
    const QByteArray text = RateHistoryText(history);
    // The header has three tab-separated fields: the name, the format version and whether this is
    // a part or the whole.
    QVERIFY(text.startsWith("VALLUMO-RATE-HISTORY\t1\tpart\r\n"));
    // The rate is written as the feed had it, without the digits a binary double would add, and
    // with a tab on both sides because USD is neither the first nor the last column.
    QVERIFY(text.contains("\t1.2115\t"));
    QString fault;
    const std::optional<TRateHistory> back = ReadRateHistoryText(text, &fault);
    QVERIFY2(back, qPrintable(fault));
    // The history has gaps, and NaN does not equal itself, so this holds only if the comparison
    // counts two missing rates as equal.
    QVERIFY(*back == history);
    // Writing what was read gives the same bytes. The refresh tests rely on this when they compare
    // whole files with RateHistoryText.
    QCOMPARE(RateHistoryText(*back), text);

    history.Whole = true;
    // The flag must survive the file, or the next merge after a restart would cut a whole history
    // down to ten years.
    QVERIFY(ReadRateHistoryText(RateHistoryText(history))->Whole);

    TProgramFolder folder;
    folder.WriteFile(QStringLiteral("rates-history.dat"), text);
    QVERIFY(ReadRateHistoryFile(folder.FilePath(QStringLiteral("rates-history.dat"))) == *back);
}

void TestHistory::keptTextNotOfItsFormIsNoHistory_data()
{
    QTest::addColumn<QByteArray>("text");
    // A valid start with its codes in ascending order. Rows that add a day to it have one defect
    // each, so a row that is accepted points at the check that failed.
    const QByteArray head = "VALLUMO-RATE-HISTORY\t1\tpart\r\nJPY\tUSD\r\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("the XML itself") << NinetyDays();
    QTest::newRow("another version")
        << QByteArray("VALLUMO-RATE-HISTORY\t2\tpart\r\nUSD\r\n2020-01-02\t1.1\r\n");
    QTest::newRow("no day") << head;
    QTest::newRow("codes out of order")
        << QByteArray("VALLUMO-RATE-HISTORY\t1\tpart\r\nUSD\tJPY\r\n"
                      "2020-01-02\t1.1\t120\r\n");
    QTest::newRow("a code twice") << QByteArray("VALLUMO-RATE-HISTORY\t1\tpart\r\nUSD\tUSD\r\n"
                                                "2020-01-02\t1.1\t1.1\r\n");
    QTest::newRow("a code of lower case")
        << QByteArray("VALLUMO-RATE-HISTORY\t1\tpart\r\nusd\r\n2020-01-02\t1.1\r\n");
    QTest::newRow("a field too few") << head + "2020-01-02\t120\r\n";
    QTest::newRow("a field too many") << head + "2020-01-02\t120\t1.1\t1\r\n";
    // The digits have the right form; it is the calendar that has no 30 February.
    QTest::newRow("a day that does not exist") << head + "2020-02-30\t120\t1.1\r\n";
    QTest::newRow("days out of order") << head + "2020-01-03\t120\t1.1\r\n2020-01-02\t120\t1.1\r\n";
    QTest::newRow("a day twice") << head + "2020-01-02\t120\t1.1\r\n2020-01-02\t120\t1.1\r\n";
    // A day must carry at least one rate: empty fields are allowed, a row of nothing else is not.
    QTest::newRow("a day without a rate") << head + "2020-01-02\t\t\r\n";
    QTest::newRow("a negative rate") << head + "2020-01-02\t-120\t1.1\r\n";
    // 1e2 is a number to most parsers, and would give 100. The kept form has plain decimals, so
    // the exponent itself is the reason to refuse.
    QTest::newRow("a rate with an exponent") << head + "2020-01-02\t1e2\t1.1\r\n";
    QTest::newRow("a rate of zero") << head + "2020-01-02\t0.000\t1.1\r\n";
    // The value is as good as 1 and positive, so its length is what has to refuse it.
    QTest::newRow("a rate of 21 characters") << head + "2020-01-02\t120\t1.0000000000000000001\r\n";
    QTest::newRow("a rate that is no number") << head + "2020-01-02\tNaN\t1.1\r\n";
}

// A kept file not of the program's form is read as no history, never as a
// part of one.
void TestHistory::keptTextNotOfItsFormIsNoHistory()
{
    QFETCH(QByteArray, text);
    QString fault;
    QVERIFY(!ReadRateHistoryText(text, &fault));
    // The two readers fail differently: the one for text gives no value and a reason, the one for
    // the file gives an empty history, which callers treat like a missing file.
    QVERIFY(!fault.isEmpty());
    TProgramFolder folder;
    folder.WriteFile(QStringLiteral("rates-history.dat"), text);
    QVERIFY(ReadRateHistoryFile(folder.FilePath(QStringLiteral("rates-history.dat"))).IsEmpty());
}

void TestHistory::mergeGrowsAndIsBounded()
{
    // Grows: last autumn's days and this autumn's.
    const TRateHistory older = NinetyDaysHistory(Yesterday().addDays(-200));
    const TRateHistory newer = NinetyDaysHistory();
    const TRateHistory grown = MergeHistory(older, newer);
    // The two ranges do not overlap, so no day is lost to another: 64 + 64.
    QCOMPARE(grown.DayCount(), 128);
    QCOMPARE(grown.FirstDay(), older.FirstDay());
    QCOMPARE(grown.LastDay(), newer.LastDay());
    QCOMPARE(grown.Codes(), newer.Codes());

    // The fetched day wins, the kept days it lacks stay, the codes of both.
    const QDate day(2026, 3, 2);
    const TRateHistory kept = Days(QStringLiteral("USD"), day, 3, 1.1);             // 1.1, 2.1, 3.1
    const TRateHistory fetched = Days(QStringLiteral("USD"), day.addDays(1), 3, 7); // 7, 8, 9
    // The kept days are 2 to 4 March and the fetched 3 to 5 March, so the union is the four days
    // from 2 to 5 March. On 3 March the kept 2.1 gives way to the fetched 7; 2 March keeps its
    // 1.1.
    const TRateHistory over = MergeHistory(kept, fetched);
    QCOMPARE(over.DayCount(), 4);
    const qsizetype usd = over.CodeIndex(u"USD");
    QCOMPARE(over.Rate(0, usd), 1.1);
    QCOMPARE(over.Rate(1, usd), 7.0);
    QCOMPARE(over.Rate(3, usd), 9.0);
    const TRateHistory both = MergeHistory(kept, Days(QStringLiteral("JPY"), day, 1, 160));
    // The codes of the union are sorted, whichever side they came from.
    QCOMPARE(both.Codes(), (QStringList{QStringLiteral("JPY"), QStringLiteral("USD")}));
    // 3 March came from the kept side, which had no yen. The merged history marks such a gap with
    // NaN, not zero, so a missing rate cannot be taken for a number.
    QVERIFY(std::isnan(both.Rate(1, both.CodeIndex(u"JPY"))));

    // Ten years back from the newest day, and a code left without a rate
    // goes with its days.
    const TRateHistory ancient = Days(QStringLiteral("DEM"), QDate(2001, 1, 2), 5, 1.9);
    // 17 days from 1 June 2010, 365 days apart. The dates slip back by a day at each leap year, so
    // the last is 28 May 2026 and the ten-year limit 28 May 2016.
    const TRateHistory yearly = Days(QStringLiteral("USD"), QDate(2010, 6, 1), 17, 1, 365);
    const TRateHistory bounded = MergeHistory(ancient, yearly);
    QVERIFY(!bounded.Whole);
    QVERIFY(bounded.FirstDay() >= bounded.LastDay().addYears(-10));
    // Counted by date instead of written as a number: the seventh day, 30 May 2016, is just inside
    // the limit and the sixth, 31 May 2015, is outside, which leaves 11 of the 17.
    qsizetype inTenYears = 0;
    for (qsizetype day = 0; day < yearly.DayCount(); ++day)
        inTenYears += yearly.Day(day) >= yearly.LastDay().addYears(-10) ? 1 : 0;
    QCOMPARE(bounded.DayCount(), inTenYears);
    // Makes sure the example really has days to cut; without any, the count above would hold even
    // for a merge that has no limit.
    QVERIFY(inTenYears < yearly.DayCount());
    // DEM had rates in 2001 alone. With those days gone its column would be empty, so it is
    // dropped.
    QCOMPARE(bounded.Codes(), QStringList{QStringLiteral("USD")});

    // A whole history stays whole and long, whatever is laid over it.
    TRateHistory whole = Days(QStringLiteral("USD"), RateHistory::FirstDay(), 8000, 1);
    // Days does not set the flag, even when it starts at the first day: Whole is stated by whoever
    // builds the history, not worked out from its dates.
    whole.Whole = true;
    const TRateHistory wholeOver = MergeHistory(whole, newer);
    QVERIFY(wholeOver.Whole);
    QCOMPARE(wholeOver.FirstDay(), RateHistory::FirstDay());
    // The 8000 days end before the newer history begins, so its 64 days are added in full.
    QCOMPARE(wholeOver.DayCount(), 8000 + 64);
    // The flag carries over from either side, so it does not matter which history is laid over
    // which.
    QVERIFY(MergeHistory(newer, whole).Whole);
    // But not past its cap: the newest days stay, and it is whole no more.
    TRateHistory tooLong =
        Days(QStringLiteral("USD"), RateHistory::FirstDay(), int(RateHistory::MaxDays) + 5, 1);
    tooLong.Whole = true;
    // Merging with an empty history still applies the limits. Five days too many means the five
    // oldest go, and a history that has lost its first day can no longer claim to be whole.
    const TRateHistory capped = MergeHistory(tooLong, {});
    QCOMPARE(capped.DayCount(), RateHistory::MaxDays);
    QCOMPARE(capped.LastDay(), tooLong.LastDay());
    QVERIFY(!capped.Whole);
}

void TestHistory::pairSeries()
{
    const TRateHistory history = NinetyDaysHistory();
    const qsizetype usd = history.CodeIndex(u"USD");
    const qsizetype jpy = history.CodeIndex(u"JPY");

    // The history holds units per euro, so a series that starts from the euro is the other code's
    // column unchanged, one point a day.
    const TRateSeries euroDollar = PairSeries(history, u"EUR", u"USD");
    QCOMPARE(euroDollar.Kind, TSeriesKind::Daily);
    QCOMPARE(euroDollar.First, QStringLiteral("EUR"));
    QCOMPARE(euroDollar.Points.size(), size_t(64));
    for (qsizetype day = 0; day < history.DayCount(); ++day)
        QCOMPARE(euroDollar.Points[size_t(day)],
                 (TRatePoint{history.Day(day), history.Rate(day, usd)}));
    QCOMPARE(euroDollar.Points.back().Rate, 1.2115);

    // Yen per dollar, crossed through the euro: 126.53 / 1.2115.
    const TRateSeries dollarYen = PairSeries(history, u"USD", u"JPY");
    // The series gives the second code per unit of the first: both are divided on the same day,
    // here 126.53 / 1.2115, about 104.44 yen.
    QCOMPARE(dollarYen.Points.size(), size_t(64));
    QCOMPARE(dollarYen.Points.back().Rate, 126.53 / 1.2115);
    QCOMPARE(dollarYen.Points.front().Rate, history.Rate(0, jpy) / history.Rate(0, usd));
    // Euros per dollar, the inverse.
    QCOMPARE(PairSeries(history, u"USD", u"EUR").Points.back().Rate, 1 / 1.2115);
    // The CFA franc at its parity every day the dollar was quoted.
    const TRateSeries dollarFranc = PairSeries(history, u"USD", u"XOF");
    // The franc needs no column of its own: 655.957 per euro is fixed, so each day with a dollar
    // rate yields a point, the last about 541.44 francs.
    QCOMPARE(dollarFranc.Points.size(), size_t(64));
    QCOMPARE(dollarFranc.Points.back().Rate, 655.957 / 1.2115);

    // Only the days both are quoted.
    TRateHistory gaps(QStringList{QStringLiteral("USD"), QStringLiteral("XYZ")});
    // NaN stands for a code not quoted that day, as in a merged history.
    const double nan = std::nan("");
    // Columns are USD and XYZ, rows are 2 to 5 March. Dollars per XYZ exist on 3 March, 1.2 / 2 =
    // 0.6, and on 5 March, 1.25 / 5 = 0.25; the other two days lack one side and are left out
    // rather than interpolated.
    const double rows[4][2] = {{1.1, nan}, {1.2, 2}, {nan, 3}, {1.25, 5}};
    for (int i = 0; i < 4; ++i)
        QVERIFY(gaps.Append(QDate(2026, 3, 2).addDays(i), rows[i]));
    QCOMPARE(PairSeries(gaps, u"XYZ", u"USD").Points,
             (std::vector<TRatePoint>{{QDate(2026, 3, 3), 0.6}, {QDate(2026, 3, 5), 0.25}}));
    // A code the history lacks gives no point.
    QVERIFY(PairSeries(history, u"ARS", u"USD").Points.empty());
    QVERIFY(PairSeries(TRateHistory(), u"EUR", u"USD").Points.empty());
}

void TestHistory::worldPairSeries_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("rate"); // 0: no point

    // The UN's rates are per US dollar and the bank's per euro, so crossing the two tables needs
    // the bank's dollar: pesos per euro are 1539 * 1.2115, about 1864.5.
    const double ars = 1539; // per US dollar in the starter UN table
    // The history's dollar on the UN's day (1 Nov 2026), or the newest day before.
    QTest::newRow("euro and a UN code, through the bank's dollar")
        << "EUR"
        << "ARS" << int(TSeriesKind::Monthly) << ars * 1.2115;
    QTest::newRow("a UN code and a bank code")
        << "ARS"
        << "JPY" << int(TSeriesKind::Monthly) << 126.53 / (ars * 1.2115);
    // Both sides are known in dollars here, so the expected value does not contain the bank's
    // 1.2115.
    QTest::newRow("a UN code and the dollar") << "ARS"
                                              << "USD" << int(TSeriesKind::Monthly) << 1 / ars;
    // Two codes tied by a parity have a rate that no table needs to supply. The kind is then Fixed
    // and one point is enough.
    QTest::newRow("the euro and the CFA franc") << "EUR"
                                                << "XOF" << int(TSeriesKind::Fixed) << 655.957;
    QTest::newRow("the Pacific franc and the euro")
        << "XPF"
        << "EUR" << int(TSeriesKind::Fixed) << 1 / 119.331742243;
    // The kind is still Monthly, with no points: an unknown code shows in the empty series, not in
    // the kind.
    QTest::newRow("a code neither knows") << "EUR"
                                          << "QQQ" << int(TSeriesKind::Monthly) << 0.0;
}

void TestHistory::worldPairSeries()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, kind);
    QFETCH(double, rate);
    const TWorldTable world = ReadWorldRatesFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES));
    // Checked first so that a starter table without the peso fails here, and not as a wrong rate
    // in the rows below.
    QVERIFY(world.Find(u"ARS"));
    // The bank's history ends the day before the UN table's month.
    const TRateHistory history = NinetyDaysHistory(QDate(2026, 10, 31));

    const TRateSeries series = WorldPairSeries(world, history, first, second);

    QCOMPARE(int(series.Kind), kind);
    QCOMPARE(series.Points.size(), size_t(rate > 0 ? 1 : 0));
    // Compared by ratio, since the order of the multiplications and divisions may change the last
    // bits. A limit of 1e-12 fits a rate of 1864.5 as well as one of 0.00065.
    if (rate > 0)
        QVERIFY2(std::abs(series.Points[0].Rate / rate - 1) < 1e-12,
                 qPrintable(QString::number(series.Points[0].Rate, 'g', 17)));
}

void TestHistory::wholeHistoryAddress_data()
{
    QTest::addColumn<QString>("ninetyDays");
    QTest::addColumn<QString>("whole");
    QTest::newRow("the bank's")
        << "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-hist-90d.xml"
        << "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-hist.xml";
    QTest::newRow("a copy") << "http://127.0.0.1:8080/ecb/eurofxref-hist-90d.xml"
                            << "http://127.0.0.1:8080/ecb/eurofxref-hist.xml";
    // Without the expected file name there is nothing to derive the other from, so the answer is
    // empty and not a guess. For a known name the host, port and folder stay as they were.
    QTest::newRow("another name") << "http://example.org/history.xml" << QString();
    QTest::newRow("none") << QString() << QString();
}

void TestHistory::wholeHistoryAddress()
{
    QFETCH(QString, ninetyDays);
    QFETCH(QString, whole);
    QCOMPARE(WholeHistoryUrl(ninetyDays), whole);
}

// A due history is fetched beside the rates, laid over the kept one and
// kept, and the refresh tells of it by its kind.
void TestHistory::refreshKeepsAndGrows()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", TestRoutes::RatesBody);
    TestRoutes::ServeBody(server, NinetyDaysPath.toStdString(), NinetyDays());
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    QList<TDataKind> arrived;
    // The clock handed in is a day ahead, which makes files written a moment ago due for a fetch.
    TDownload download(start.Config(server), Now() + 24h, 30s, QuickDownloadOptions(),
                       ReplaceFileContents, &receiver,
                       TRefreshListener{[&](TDataKind kind) { arrived << kind; }, {}, {}});
    QVERIFY(download.Listen());
    // WaitUntil covers the history as well as the rates: stallingHistoryDelaysNothing shows it
    // false while the history alone is pending.
    QVERIFY(download.WaitUntil(std::chrono::steady_clock::now() + 30s));
    // The listener's call may arrive after the fetch has ended, so the event loop is kept turning
    // until it has.
    QTRY_VERIFY(arrived.contains(TDataKind::History));
    QVERIFY(download.FetchEnded(TDataKind::History));

    QCOMPARE(ReadWholeFile(start.Folder.RateFile()), TestRoutes::RatesBody);
    const TRateHistory kept = ReadRateHistoryFile(start.HistoryFile());
    QCOMPARE(kept.DayCount(), 128);
    QCOMPARE(kept.LastDay(), Yesterday());
    // Byte equality shows that the refresh stores exactly what MergeHistory and RateHistoryText
    // give for these two inputs, with nothing else in the file.
    QCOMPARE(ReadWholeFile(start.HistoryFile()),
             RateHistoryText(
                 MergeHistory(ReadRateHistoryText(OlderKeptText()).value(), NinetyDaysHistory())));
}

void TestHistory::hostileBodyKeepsTheHistory_data()
{
    QTest::addColumn<QByteArray>("body");
    const QByteArray good = NinetyDays();
    const QByteArray newest = Yesterday().toString(Qt::ISODate).toLatin1();
    // Swaps the first occurrence, which lies in the newest day as the feed runs newest first. A
    // missing piece is fatal, because the row would otherwise serve the good body unnoticed.
    const auto replaced = [&good](const QByteArray &piece, const QByteArray &by) {
        QByteArray body = good;
        if (!body.contains(piece))
            qFatal("the 90 days lack %s", piece.constData());
        return body.replace(body.indexOf(piece), piece.size(), by);
    };
    const QByteArray firstDay = "<Cube time=\"" + newest + "\">";

    QTest::newRow("a web page") << TestRoutes::HtmlPage;
    QTest::newRow("a rate file") << TestRoutes::RatesBody;
    QTest::newRow("the daily feed's cut half") << good.left(good.size() / 2);
    // Cuts off the closing tags of the outer Cube and the envelope. Each day is complete, so a
    // reader that stored days as they came, without waiting for the document's end, would accept
    // it.
    QTest::newRow("cut after the last day") << good.left(good.lastIndexOf("</Cube>"));
    QTest::newRow("a document type declaration")
        << replaced("<gesmes:Envelope", "<!DOCTYPE x [<!ENTITY r \"1.5\">]><gesmes:Envelope");
    QTest::newRow("an entity") << replaced("rate=\"1.2115\"", "rate=\"&r;\"");
    QTest::newRow("another envelope") << replaced("gesmes.org", "example.org");
    // The refresh runs a day ahead (its files are then stale): two days
    // after its tomorrow.
    QTest::newRow("a day after tomorrow")
        << replaced(newest, TestFeeds::Today().addDays(3).toString(Qt::ISODate).toLatin1());
    QTest::newRow("a day that does not exist") << replaced(newest, "2026-02-30");
    QTest::newRow("a day before the bank's first") << replaced(newest, "1998-12-31");
    QTest::newRow("a negative rate") << replaced("rate=\"1.2115\"", "rate=\"-1.2115\"");
    QTest::newRow("a rate of 21 characters")
        << replaced("rate=\"1.2115\"", "rate=\"1.2115000000000000001\"");
    QTest::newRow("a rate with an exponent") << replaced("rate=\"1.2115\"", "rate=\"1.2e0\"");
    QTest::newRow("a code of lower case") << replaced("currency=\"USD\"", "currency=\"usd\"");
    // Puts a second entry for the newest day, with USD at 9.99, in front of the one with 1.2115.
    // Neither can be preferred, so the body is refused as a whole.
    QTest::newRow("a day twice at two rates") << replaced(
        firstDay, firstDay + "<Cube currency=\"USD\" rate=\"9.99\"/></Cube>" + firstDay);
    // The added elements are balanced and the XML stays well-formed, so it is the depth that must
    // be refused.
    QTest::newRow("nested too deep") << replaced(firstDay, firstDay + QByteArray("<a>").repeated(20)
                                                               + QByteArray("</a>").repeated(20));
    // The same at a depth where a reader that calls itself for each level could run out of stack.
    QTest::newRow("nested 100,000 deep")
        << replaced(firstDay, firstDay + QByteArray("<a>").repeated(100000)
                                  + QByteArray("</a>").repeated(100000));
    // Blanks after the end tag are still valid XML; the size alone is at fault.
    QTest::newRow("over the cap") << good + QByteArray(int(HistoryFeed::MaxSize), ' ');
    // Cuts from the outer Cube's start to the end of its closing tag, the 7 being the length of
    // "</Cube>". What remains is a proper envelope with an empty Cube.
    QTest::newRow("no rate") << replaced(
        good.mid(good.indexOf("<Cube><Cube"),
                 good.lastIndexOf("</Cube>") + 7 - good.indexOf("<Cube><Cube")),
        "<Cube></Cube>");
    QTest::newRow("empty") << QByteArray();
}

// Whatever the history's address sends, the kept history stays byte for
// byte, and the rates still come.
void TestHistory::hostileBodyKeepsTheHistory()
{
    QFETCH(QByteArray, body);
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", TestRoutes::RatesBody);
    TestRoutes::ServeBody(server, NinetyDaysPath.toStdString(), body);
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    {
        // The inner scope destroys the download before the folder is inspected, so the checks
        // below see its final state.
        TDownload download(start.Config(server), Now() + 24h, 30s, QuickDownloadOptions(),
                           ReplaceFileContents, &receiver, TRefreshListener());
        QVERIFY(download.WaitUntil(std::chrono::steady_clock::now() + 30s));
    }
    // Shows that the body was really asked for; an unchanged file would otherwise prove nothing.
    QVERIFY(server.RequestedPaths().contains(QString::fromLatin1(NinetyDaysPath)));
    QCOMPARE(ReadWholeFile(start.HistoryFile()), OlderKeptText());
    QCOMPARE(ReadWholeFile(start.Folder.RateFile()), TestRoutes::RatesBody);
    // Exactly these two names: a refused body leaves no temporary file behind.
    QCOMPARE(FolderEntries(start.Folder.Path()),
             (QStringList{QStringLiteral("rates-history.dat"), QStringLiteral("rates.dat")}));

    // The reader says why, as the log does.
    QString fault;
    QVERIFY(!ReadHistoryFeed(body, TestFeeds::Today(), HistoryFeed::MaxSize, &fault));
    QVERIFY(!fault.isEmpty());
}

// A history address that never answers neither delays the rates nor holds
// the close: the rate file is on disk while the history still waits, and the
// refresh's one stop ends the history's transfer too.
void TestHistory::stallingHistoryDelaysNothing()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", TestRoutes::RatesBody);
    server.Server().Get(NinetyDaysPath.toStdString(),
                        TestRoutes::Route(server, QStringLiteral("/stall")));
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    // Held by pointer so the test can choose when to destroy it. The ten-minute limit and the
    // patient stall timeout are both far longer than the test, so neither ends the stalled
    // transfer for it.
    auto download =
        std::make_unique<TDownload>(start.Config(server), Now() + 24h, 10min, PatientOptions(),
                                    ReplaceFileContents, &receiver, TRefreshListener());
    QTRY_COMPARE_WITH_TIMEOUT(ReadWholeFile(start.Folder.RateFile()), TestRoutes::RatesBody, 20000);
    QTRY_VERIFY(server.RequestedPaths().contains(QString::fromLatin1(NinetyDaysPath)));
    QVERIFY(download->FetchEnded(TDataKind::Rates));
    QVERIFY(!download->FetchEnded(TDataKind::History));
    // A deadline of now turns the wait into a question. The answer is no, because the history is
    // still pending although the rates have ended.
    QVERIFY(!download->WaitUntil(std::chrono::steady_clock::now()));

    // Destroying the download ends the transfer while the server is still holding it back; the
    // kept history must come through that unchanged.
    download.reset();
    QCOMPARE(ReadWholeFile(start.HistoryFile()), OlderKeptText());
}

void TestHistory::specialFileIsNoHistory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to a device") << "device";
}

// A pipe, a folder or a device under the history's name is no history: it
// is neither waited on, read nor replaced, and the rates still come.
void TestHistory::specialFileIsNoHistory()
{
    QFETCH(QString, kind);
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", TestRoutes::RatesBody);
    TestRoutes::ServeBody(server, NinetyDaysPath.toStdString(), NinetyDays());
    server.Start();
    const THistoryStart start;
    const QString path = start.HistoryFile();
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. The
    // link to /dev/zero is the opposite case: reading it would never come to an end.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    QVERIFY(ReadRateHistoryFile(path).IsEmpty());
    QObject receiver;
    {
        TDownload download(start.Config(server), Now() + 24h, 30s, QuickDownloadOptions(),
                           ReplaceFileContents, &receiver, TRefreshListener());
        QVERIFY(download.WaitUntil(std::chrono::steady_clock::now() + 30s));
    }
    QCOMPARE(ReadWholeFile(start.Folder.RateFile()), TestRoutes::RatesBody);
    // There is no usable history, yet nothing is requested: a name taken by something other than a
    // regular file rules out the fetch itself, not just the writing.
    QVERIFY(!server.RequestedPaths().contains(QString::fromLatin1(NinetyDaysPath)));
    const QFileInfo info(path);
    // isFile follows links, so the link to the device counts as no file either. A regular file
    // here would mean the refresh had put its own in place.
    QVERIFY(!info.isFile());
    QCOMPARE(info.isSymLink(), kind == QLatin1String("device"));
}

void TestHistory::fetchedOnlyWhenDue_data()
{
    QTest::addColumn<bool>("addressSet");
    // Sets the file's time: nine hours back, one hour back or a day ahead; "none" writes no file.
    QTest::addColumn<QString>("kept"); // "none", "fresh", "stale", "ahead"
    QTest::addColumn<bool>("fetched");
    QTest::newRow("no history yet") << true << "none" << true;
    QTest::newRow("kept nine hours ago") << true << "stale" << true;
    QTest::newRow("kept an hour ago") << true << "fresh" << false;
    // A time in the future counts as due. Otherwise a file saved while the clock was wrong would
    // hold off the fetch until that time had passed.
    QTest::newRow("dated a day ahead") << true << "ahead" << true;
    QTest::newRow("no address, no history") << false << "none" << false;
    QTest::newRow("no address, kept nine hours ago") << false << "stale" << false;
}

void TestHistory::fetchedOnlyWhenDue()
{
    QFETCH(bool, addressSet);
    QFETCH(QString, kept);
    QFETCH(bool, fetched);
    TTestHttpServer server;
    TestRoutes::ServeBody(server, NinetyDaysPath.toStdString(), NinetyDays());
    server.Start();
    const THistoryStart start(kept == QLatin1String("none") ? QByteArray() : OlderKeptText());
    // With the banner fresh as well, nothing but the history is left to make OnlineRefreshDue say
    // yes.
    start.Folder.WriteFile(QStringLiteral("Vallumo.dat"), "a fresh banner");
    if (kept != QLatin1String("none")) {
        const int hours = kept == QLatin1String("stale")   ? -9
                          : kept == QLatin1String("fresh") ? -1
                                                           : 24;
        // Set after the file is written, since writing would give it the current time again.
        TProgramFolder::SetFileTime(start.HistoryFile(),
                                    QDateTime::currentDateTime().addSecs(hours * 3600));
    }
    TOnlineConfig config = start.Config(server);
    if (!addressSet)
        config.HistoryUrl.clear();
    // The rate file is fresh: only the history can make a start fetch.
    const TInstant now = Now();
    QCOMPARE(HistoryFetchDue(config, now), fetched);
    QCOMPARE(OnlineRefreshDue(config.Paths, now, false, addressSet), fetched);
    // With the last argument false the history does not count, so even a stale or missing one
    // makes no refresh due.
    QVERIFY(!OnlineRefreshDue(config.Paths, now, false, false));

    TRefreshSession session = QuickSession();
    // RefreshHistory checks for itself whether the fetch is due: when it is not, it returns false
    // and the server sees no request.
    QCOMPARE(RefreshHistory(config, now, session), fetched);
    QCOMPARE(server.RequestCount(), fetched ? 1 : 0);
    // The kept text ends 200 days before yesterday, so this day can only have come from the
    // server.
    if (fetched)
        QCOMPARE(ReadRateHistoryFile(start.HistoryFile()).LastDay(), Yesterday());
}

// The whole history, fetched on demand: progress as it comes, then the
// merged history kept whole; a second fetch finds nothing newer.
void TestHistory::wholeHistoryOnDemand()
{
    const QByteArray whole = WholeFeed();
    // More than two steps of 128 KiB, so ServeInSteps needs at least three and the progress has
    // more than one stage to tell.
    QVERIFY(whole.size() > 300 * 1024);
    TTestHttpServer server;
    ServeInSteps(server, WholePath.toStdString(), whole);
    server.Start();
    const THistoryStart start(RateHistoryText(NinetyDaysHistory()));
    QObject receiver;
    TWholeReport report;

    auto fetch =
        std::make_unique<TWholeHistoryFetch>(start.Config(server), QuickDownloadOptions(),
                                             &receiver, report.OnProgress(), report.OnEnded());
    // The fetch starts when constructed and tells its end through the event loop, which this wait
    // keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(report.Ended.has_value(), 30000);
    QVERIFY(!fetch->Running());

    QCOMPARE(report.Ended->Source, TRateSource::History);
    QCOMPARE(report.Ended->Result, TCheckResult::Newer);
    QCOMPARE(report.Ended->Day, Yesterday());
    QVERIFY(report.Progress.size() >= 2);
    // Strictly rising: no count is told twice and none goes back.
    for (qsizetype i = 1; i < report.Progress.size(); ++i)
        QVERIFY(report.Progress[i].first > report.Progress[i - 1].first);
    // The server announces the length, so the last report has received equal to expected, both the
    // size of the body.
    QCOMPARE(report.Progress.back(), std::make_pair(qint64(whole.size()), qint64(whole.size())));

    const TRateHistory kept = ReadRateHistoryFile(start.HistoryFile());
    QVERIFY(kept.Whole);
    QCOMPARE(kept.FirstDay(), RateHistory::FirstDay());
    QCOMPARE(kept.LastDay(), Yesterday());
    // Each fetched day wins over the kept one: the 90 days' other codes are
    // gone with their days.
    QCOMPARE(kept.Codes(), (QStringList{QStringLiteral("JPY"), QStringLiteral("USD")}));
    // The newest day of WholeFeed, 1 + 1/1000. Had the kept day won, this would be 1.2115.
    QCOMPARE(PairSeries(kept, u"EUR", u"USD").Points.back().Rate, 1.001);

    // Nothing newer the second time: the file is not written again.
    const QDateTime written = QFileInfo(start.HistoryFile()).lastModified();
    TWholeReport again;
    fetch = std::make_unique<TWholeHistoryFetch>(start.Config(server), QuickDownloadOptions(),
                                                 &receiver, again.OnProgress(), again.OnEnded());
    QTRY_VERIFY_WITH_TIMEOUT(again.Ended.has_value(), 30000);
    QCOMPARE(again.Ended->Result, TCheckResult::Current);
    QCOMPARE(QFileInfo(start.HistoryFile()).lastModified(), written);
}

// Only the whole history is taken for it: a part of it, or a hostile body,
// leaves the kept history byte for byte and says why.
void TestHistory::wholeHistoryRefusesAPart()
{
    TTestHttpServer server;
    // A correct body in the wrong place: the 90 days are served under the whole history's address,
    // so what is refused is their range and not their form.
    TestRoutes::ServeBody(server, WholePath.toStdString(), NinetyDays());
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    TWholeReport report;
    TWholeHistoryFetch fetch(start.Config(server), QuickDownloadOptions(), &receiver,
                             report.OnProgress(), report.OnEnded());
    QTRY_VERIFY_WITH_TIMEOUT(report.Ended.has_value(), 30000);
    QCOMPARE(report.Ended->Result, TCheckResult::Refused);
    // The reason names the day a whole history has to reach back to.
    QVERIFY2(report.Ended->Reason.contains(QStringLiteral("1999-01-04")),
             qPrintable(report.Ended->Reason));
    QCOMPARE(ReadWholeFile(start.HistoryFile()), OlderKeptText());
}

void TestHistory::wholeHistoryCancelled()
{
    const QByteArray whole = WholeFeed();
    TTestHttpServer server;
    ServeStallingPart(server, WholePath.toStdString(), whole, whole.size() / 2);
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    TWholeReport report;
    TWholeHistoryFetch fetch(start.Config(server), PatientOptions(), &receiver, report.OnProgress(),
                             report.OnEnded());
    // Waits until some of the body has arrived, so that the cancel falls in the middle of the
    // transfer and not before it.
    QTRY_VERIFY_WITH_TIMEOUT(!report.Progress.isEmpty(), 30000);
    // The expected size is that of the whole body, though no more than half of it is ever sent.
    QCOMPARE(report.Progress.back().second, qint64(whole.size()));
    QVERIFY(fetch.Running());

    // Cancel, unlike destroying the fetch, still has the end told: the receiver gets Skipped and
    // can update what it shows.
    fetch.Cancel();
    QTRY_VERIFY_WITH_TIMEOUT(report.Ended.has_value(), 30000);
    QCOMPARE(report.Ended->Result, TCheckResult::Skipped);
    QCOMPARE(ReadWholeFile(start.HistoryFile()), OlderKeptText());
    QCOMPARE(FolderEntries(start.Folder.Path()),
             (QStringList{QStringLiteral("rates-history.dat"), QStringLiteral("rates.dat")}));
}

// Closing the window during the fetch ends it at once: the destructor stops
// the transfer and joins the thread, nothing is written and nothing told.
void TestHistory::wholeHistoryClosedDuringIt()
{
    const QByteArray whole = WholeFeed();
    TTestHttpServer server;
    // 100 KiB is well below the size of the body, which wholeHistoryOnDemand checks to be over 300
    // KiB, so the transfer is sure to stall.
    ServeStallingPart(server, WholePath.toStdString(), whole, 100 * 1024);
    server.Start();
    const THistoryStart start(OlderKeptText());
    QObject receiver;
    TWholeReport report;
    auto fetch = std::make_unique<TWholeHistoryFetch>(
        start.Config(server), PatientOptions(), &receiver, report.OnProgress(), report.OnEnded());
    QTRY_VERIFY_WITH_TIMEOUT(!report.Progress.isEmpty(), 30000);

    fetch.reset();
    // Gives a report still waiting in the event queue its chance to arrive. Without this the next
    // check would pass even if one had been posted.
    QCoreApplication::processEvents();
    QVERIFY(!report.Ended);
    QCOMPARE(ReadWholeFile(start.HistoryFile()), OlderKeptText());
}

// Supplies main and the application object whose event loop the callbacks need. As the Q_OBJECT
// class is declared in a .cpp, the .moc has to be included below it.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
