#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "core/U_DateTime.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"
#include "online/U_banner.h"

#include "core/Edition.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace {

// TDateTime counts in days, so a minute is 1/1440. It is the step by which ages are put just past
// or just short of a limit.
constexpr TDateTime OneMinute = 1.0 / (24 * 60);

} // namespace

class TestRefresh : public QObject
{
    Q_OBJECT

private slots:
    void addressesOnTheServer_data();
    void addressesOnTheServer();
    void configuredRateAddress();
    void refresh_data();
    void refresh();
    void fileBesideTheProgramWhateverTheWorkingDirectory();
    void bodyTakenByItsContent_data();
    void bodyTakenByItsContent();
    void hostileRateBodyKeepsOldFile_data();
    void hostileRateBodyKeepsOldFile();
    void hostileFeedKeepsOldFile_data();
    void hostileFeedKeepsOldFile();
    void feedDateIsAUniversalDay_data();
    void feedDateIsAUniversalDay();
    void cutBodyKeepsOldFile_data();
    void cutBodyKeepsOldFile();
    void rateBodyCap_data();
    void rateBodyCap();
    void specialFilesAtStartUp_data();
    void specialFilesAtStartUp();
    void oversizedRateFileIsReported();
    void sessionAfterAFailure_data();
    void sessionAfterAFailure();
    void stoppedSessionBeginsNothing_data();
    void stoppedSessionBeginsNothing();
    void startUpWithinTheDeadline_data();
    void startUpWithinTheDeadline();
};

void TestRefresh::addressesOnTheServer_data()
{
    QTest::addColumn<QString>("server"); // scheme, host, optional port and path; no final slash
    QTest::addColumn<QString>("rates");
    QTest::addColumn<QString>("banners");

    QTest::newRow("host") << "http://www.example.com"
                          << "http://www.example.com/ezb/c_rates.php"
                          << "http://www.example.com/banner/banners/";
    QTest::newRow("https") << "https://rates.example.org"
                           << "https://rates.example.org/ezb/c_rates.php"
                           << "https://rates.example.org/banner/banners/";
    QTest::newRow("port") << "http://127.0.0.1:8080"
                          << "http://127.0.0.1:8080/ezb/c_rates.php"
                          << "http://127.0.0.1:8080/banner/banners/";
    QTest::newRow("IPv6 host and port") << "http://[::1]:8080"
                                        << "http://[::1]:8080/ezb/c_rates.php"
                                        << "http://[::1]:8080/banner/banners/";
    // Below the server's path, not in place of it.
    QTest::newRow("server below a path") << "http://www.example.com/maker"
                                         << "http://www.example.com/maker/ezb/c_rates.php"
                                         << "http://www.example.com/maker/banner/banners/";
}

// The rate address and the banner base address are the server's address
// followed by their paths: one slash between, the port and the server's own
// path kept, and the banner base ending in the slash its names follow.
void TestRefresh::addressesOnTheServer()
{
    QFETCH(QString, server);
    QFETCH(QString, rates);
    QFETCH(QString, banners);

    QCOMPARE(RateUrl(server), rates);
    QCOMPARE(RatesUrlOf(TOnlineConfig{server}), rates);
    QCOMPARE(BannerBaseUrl(server), banners);
}

// A configured rate address wins over the server's; with neither there is
// nothing to fetch the rates from.
void TestRefresh::configuredRateAddress()
{
    const QString feed = QStringLiteral("https://rates.example.org/daily.xml");
    QCOMPARE(RatesUrlOf({QStringLiteral("http://www.example.com")}),
             QStringLiteral("http://www.example.com/ezb/c_rates.php"));
    QCOMPARE(RatesUrlOf({QStringLiteral("http://www.example.com"), feed}), feed);
    QCOMPARE(RatesUrlOf({QString(), feed}), feed);
    // Without a server and an address there is nothing to fetch the rates from.
    QCOMPARE(RatesUrlOf({QString()}), QString());
}

void TestRefresh::refresh_data()
{
    QTest::addColumn<QByteArray>("oldContents"); // empty: no rate file
    QTest::addColumn<double>("age");             // now minus the file's date, in days
    QTest::addColumn<QString>("answer");         // the route that serves the rate address
    QTest::addColumn<bool>("expectRequest");
    QTest::addColumn<bool>("expectResult");

    const QByteArray old = "JPY=160\r\n";
    // The limit is eight hours. The two ages lie one minute either side of it, so a limit that is
    // off by more than that shows.
    const double stale = EightHours + OneMinute;
    const double fresh = EightHours - OneMinute;
    QTest::newRow("missing file is fetched") << QByteArray() << 0.0 << "/rates" << true << true;
    QTest::newRow("stale file is fetched") << old << stale << "/rates" << true << true;
    QTest::newRow("fresh file is left alone") << old << fresh << "/rates" << false << false;
    QTest::newRow("a day old file is fetched") << old << 1.0 << "/rates" << true << true;
    // A clock set to local time as if it were universal time is off by up
    // to 14 hours; a date further ahead is a wrong one.
    QTest::newRow("file dated 13 hours ahead is left alone")
        << old << -13.0 / 24 << "/rates" << false << false;
    // A negative age puts the file's date ahead of the present. 15 hours is more than the 14
    // allowed for, so the date is not believed and the file is fetched like a stale one.
    QTest::newRow("file dated 15 hours ahead is fetched")
        << old << -15.0 / 24 << "/rates" << true << true;
    QTest::newRow("page instead of rates keeps the old file")
        << old << stale << "/portal" << true << false;
    QTest::newRow("page with a rate-shaped line keeps the old file")
        << old << stale << "/portal-script" << true << false;
    QTest::newRow("endless body keeps the old file") << old << stale << "/endless" << true << false;
    QTest::newRow("server error keeps the old file") << old << stale << "/error" << true << false;
    QTest::newRow("hanging server keeps the old file") << old << stale << "/stall" << true << false;
    QTest::newRow("missing file stays missing on 404")
        << QByteArray() << 0.0 << "/missing" << true << false;
}

void TestRefresh::refresh()
{
    QFETCH(QByteArray, oldContents);
    QFETCH(double, age);
    QFETCH(QString, answer);
    QFETCH(bool, expectRequest);
    QFETCH(bool, expectResult);

    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, answer));
    server.Start();
    TProgramFolder folder;
    TInstant now = Now();
    if (!oldContents.isEmpty()) {
        folder.WriteRates(oldContents);
        now = LocalInstant(GetFileDate(folder.RateFile()) + age);
    }
    const TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};

    // What the window is told before the fetch is what the fetch does.
    QCOMPARE(RatesFetchDue(config, now), expectRequest);
    TRefreshSession session = QuickSession();
    const bool result = RefreshRates(config, now, session);

    QCOMPARE(result, expectResult);
    QCOMPARE(server.RequestCount() > 0, expectRequest);
    const QByteArray expected = expectResult ? TestRoutes::RatesBody : oldContents;
    QCOMPARE(ReadWholeFile(folder.RateFile()), expected);
    const QStringList expectedEntries =
        expected.isEmpty() ? QStringList() : QStringList{QStringLiteral("rates.dat")};
    QCOMPARE(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expectedEntries);
}

void TestRefresh::fileBesideTheProgramWhateverTheWorkingDirectory()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    TProgramFolder::SetFileTime(folder.RateFile(), QDateTime::currentDateTime().addDays(-1));
    QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    TDialogRecorder dialogs;

    std::unique_ptr<TForm2> form;
    {
        const auto restore = qScopeGuard([&saved] { QDir::setCurrent(saved); });
        form = std::make_unique<TForm2>(folder.Options(server.Url()));
    }

    QVERIFY(server.RequestedPaths().contains(QStringLiteral("/ezb/c_rates.php")));
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // The window read the fetched rates, not the old ones.
    QCOMPARE(TForm2Probe::Converter(*form).RateList().value(1), QStringLiteral("USD=1.0841"));
    QCOMPARE(dialogs.Shown.size(), 0);
}

namespace {

constexpr char FeedPath[] = "/stats/eurofxref/eurofxref-daily.xml";

// Serves the body at the path, lets a stale rate file be refreshed from the
// path and returns what the fetch left in the rate file.
struct TRefreshRun
{
    bool Result = false;
    QByteArray Contents;
    QStringList Entries;
};

TRefreshRun RefreshFrom(const QString &path, const QByteArray &body, const QByteArray &old,
                        int status = 200)
{
    TTestHttpServer server;
    const std::string served = body.toStdString();
    server.Server().Get(path.toStdString(),
                        [served, status](const httplib::Request &, httplib::Response &response) {
                            response.status = status;
                            response.set_content(served, "text/xml");
                        });
    server.Start();
    TProgramFolder folder;
    folder.WriteRates(old);
    TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};
    if (path != QLatin1String("/ezb/c_rates.php"))
        config.RatesUrl = server.Url() + path;
    TRefreshRun run;
    TRefreshSession session = QuickSession();
    run.Result = RefreshRates(config, LocalInstant(GetFileDate(folder.RateFile()) + 1.0), session);
    run.Contents = ReadWholeFile(folder.RateFile());
    run.Entries =
        QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return run;
}

} // namespace

void TestRefresh::bodyTakenByItsContent_data()
{
    QTest::addColumn<QString>("path"); // where the rate address points
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray feed = TestFeeds::DailyFeed();
    const QByteArray rates = TestFeeds::DailyRates();
    QTest::newRow("feed at the feed's own address") << FeedPath << feed << rates;
    QTest::newRow("feed at the maker's rate address") << "/ezb/c_rates.php" << feed << rates;
    QTest::newRow("rate file at the feed's address")
        << FeedPath << TestRoutes::RatesBody << TestRoutes::RatesBody;
}

void TestRefresh::bodyTakenByItsContent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);

    const TRefreshRun run = RefreshFrom(path, body, "JPY=160\r\n");

    QVERIFY(run.Result);
    QCOMPARE(run.Contents, expected);
    QCOMPARE(run.Entries, QStringList{QStringLiteral("rates.dat")});
}

void TestRefresh::hostileRateBodyKeepsOldFile_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray good = TestRoutes::RatesBody; // each row is one fault away from it
    const auto feedRate = [](const QByteArray &rate) {
        return TestFeeds::DailyFeed().replace("rate='1.1415'", "rate='" + rate + "'");
    };

    QTest::newRow("page after a byte order mark") << "\xEF\xBB\xBF" + TestRoutes::HtmlPage << 200;
    QTest::newRow("page after a form feed") << "\f" + TestRoutes::HtmlPage << 200;
    QTest::newRow("script line") << QByteArray("var seconds = 5;\r\n") << 200;
    QTest::newRow("plain-text page with a setting")
        << QByteArray("Please wait.\r\nretry=5\r\n") << 200;
    QTest::newRow("setting alone") << QByteArray("retry=5\r\n") << 200;
    QTest::newRow("rate that is no number") << QByteArray("USD=x\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("1 MiB of junk after the rates") << good + QByteArray(1 << 20, 'x') << 200;
    QTest::newRow("rate too large to read") << QByteArray("USD=1e400\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("rate near the largest double")
        << QByteArray("USD=1e308\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("rate of zero") << QByteArray("USD=0\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("negative rate") << QByteArray("USD=-1\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("blank line between rates")
        << QByteArray("USD=1.0841\r\n\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("zero byte after the rates") << good + QByteArray("\0<html>", 7) << 200;
    QTest::newRow("lower-case code") << QByteArray("usd=1.0841\r\nGBP=0.8567\r\n") << 200;
    QTest::newRow("empty body") << QByteArray() << 200;
    QTest::newRow("feed rate of 400 digits") << feedRate(QByteArray(400, '7')) << 200;
    QTest::newRow("feed rate of 600 digits") << feedRate("1." + QByteArray(598, '7')) << 200;
    QTest::newRow("feed rate of zero") << feedRate("0.0000") << 200;
    QTest::newRow("a code twice") << QByteArray("USD=1.2345\r\nUSD=9.9\r\n") << 200;
    QTest::newRow("a code twice in other letter case")
        << QByteArray("USD=1.2345\r\nusd=9.9\r\n") << 200;
    QTest::newRow("4 MiB of one code") << QByteArray("USD=1\r\n").repeated(599186) << 200;
    QTest::newRow("feed with a currency twice")
        << TestFeeds::DailyFeed().replace("currency='JPY'", "currency='USD'") << 200;
    QTest::newRow("part of a body (206)") << QByteArray("USD=1.5\r\n") << 206;
    QTest::newRow("rates with status 203") << good << 203;
    QTest::newRow("rates with status 404") << good << 404;
}

// Whatever the server sends, what replaces the rate file is one that the
// table reads back and converts with; anything else leaves it byte for byte.
void TestRefresh::hostileRateBodyKeepsOldFile()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const QByteArray old = TestFeeds::DailyRates();

    const TRefreshRun run = RefreshFrom(QStringLiteral("/ezb/c_rates.php"), body, old, status);

    QVERIFY(!run.Result);
    QCOMPARE(run.Contents, old);
    QCOMPARE(run.Entries, QStringList{QStringLiteral("rates.dat")});
}

// The rows are the ones that RateFeedToRateText is tested with directly. Sent through the whole
// fetch, they show that a refusal by the reader also keeps the file from being touched.
void TestRefresh::hostileFeedKeepsOldFile_data()
{
    TestFeeds::AddHostileRows();
    TestFeeds::AddOddDateRows();
}

void TestRefresh::hostileFeedKeepsOldFile()
{
    QFETCH(QByteArray, body);
    const QByteArray old = TestFeeds::DailyRates();

    const TRefreshRun run = RefreshFrom(FeedPath, body, old);

    QVERIFY(!run.Result);
    QCOMPARE(run.Contents, old);
    QCOMPARE(run.Entries, QStringList{QStringLiteral("rates.dat")});
}

namespace {

// A server on 127.0.0.1 that answers every request with the answer, byte for
// byte, and then closes the connection. Stopped when destroyed.
class TClosingServer
{
public:
    explicit TClosingServer(const QByteArray &answer) : FAnswer(answer)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(FSocket, 4) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("no loopback socket");
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TClosingServer()
    {
        FStop = true;
        FThread.join();
        ::close(FSocket);
    }
    TClosingServer(const TClosingServer &) = delete;
    TClosingServer &operator=(const TClosingServer &) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    int Answered() const { return FAnswered.load(); }

private:
    void Serve()
    {
        while (!FStop) {
            pollfd waiting{FSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // The request up to its blank line; then the answer.
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                pollfd reading{connection, POLLIN, 0};
                if (::poll(&reading, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, qsizetype(n));
            }
            const QByteArray &answer = FAnswer;
            for (qsizetype sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(connection, answer.constData() + sent,
                                         size_t(answer.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ++FAnswered;
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    QByteArray FAnswer;
    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
    // Set by the destructor and read in the thread, hence atomic. FAnswered crosses the other way.
    std::atomic<bool> FStop{false};
    std::atomic<int> FAnswered{0};
};

} // namespace

void TestRefresh::feedDateIsAUniversalDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("offsetHours"); // the zone's offset from universal time
    QTest::addColumn<QTime>("time");      // the time of day now, in universal time
    QTest::addColumn<int>("daysBack");    // the feed's day before today's universal one
    QTest::addColumn<bool>("taken");

    // Just after and just before midnight in universal time, when the local
    // day of a zone far west or far east is another one.
    const struct
    {
        const char *Zone;
        int Offset;
    } zones[] = {{"UTC", 0}, {"Etc/GMT+11", -11}, {"Etc/GMT-14", 14}};
    const struct
    {
        int Back;
        const char *Name;
        bool Taken;
    } days[] = {{-1, "tomorrow", true},
                {0, "today", true},
                {14, "14 days back", true},
                {15, "15 days back", false}};
    for (const auto &zone : zones)
        for (const QTime time : {QTime(0, 30), QTime(23, 30)})
            for (const auto &day : days)
                QTest::addRow("%s at %s UTC: dated %s, %s", zone.Zone,
                              qPrintable(time.toString(QStringLiteral("HH:mm"))), day.Name,
                              day.Taken ? "taken" : "refused")
                    << QByteArray(zone.Zone) << zone.Offset << time << day.Back << day.Taken;
}

// A feed is dated by the bank's day in universal time; where the program
// runs changes nothing about which feeds are taken.
void TestRefresh::feedDateIsAUniversalDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offsetHours);
    QFETCH(QTime, time);
    QFETCH(int, daysBack);
    QFETCH(bool, taken);
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const auto restore = qScopeGuard([&savedZone] {
        qputenv("TZ", savedZone);
        tzset();
    });
    const QDate today(2026, 7, 6);
    const TInstant now = InstantOf(QDateTime(today, time, Qt::UTC));
    QCOMPARE(QDateTime(today, time, Qt::UTC).toLocalTime().offsetFromUtc(), offsetHours * 3600);

    TTestHttpServer server;
    const std::string feed =
        TestFeeds::Dated(TestFeeds::SmallFeed(),
                         today.addDays(-daysBack).toString(Qt::ISODate).toLatin1())
            .toStdString();
    server.Server().Get(FeedPath, [feed](const httplib::Request &, httplib::Response &response) {
        response.set_content(feed, "text/xml");
    });
    server.Start();
    TProgramFolder folder;
    const QByteArray old = TestFeeds::DailyRates();
    folder.WriteRates(old);
    TProgramFolder::SetFileTime(folder.RateFile(), QDateTime(today.addDays(-1), time, Qt::UTC));
    TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};
    config.RatesUrl = server.Url() + FeedPath;

    TRefreshSession session = QuickSession();
    const bool result = RefreshRates(config, now, session);

    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(result, taken);
    QCOMPARE(ReadWholeFile(folder.RateFile()),
             taken ? QByteArray("USD=1.1415\r\nJPY=185.31\r\n") : old);
}

namespace {

const QByteArray Status = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// Ended by the close alone: neither a length nor chunks.
QByteArray EndedByClose(const QByteArray &body)
{
    return Status + "\r\n" + body;
}

QByteArray WithLength(const QByteArray &body, qsizetype announced)
{
    return Status + "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n" + body;
}

// In two chunks, with the last (empty) chunk or without it.
QByteArray Chunked(const QByteArray &body, bool lastChunk)
{
    const qsizetype half = body.size() / 2;
    QByteArray answer = Status + "Transfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : {body.left(half), body.mid(half)})
        answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return lastChunk ? answer + "0\r\n\r\n" : answer;
}

} // namespace

void TestRefresh::cutBodyKeepsOldFile_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("body"); // what the rate file gets when it is taken
    QTest::addColumn<bool>("fetched");
    const QByteArray whole = "USD=1.1415\r\nJPY=185.31\r\n";
    const QByteArray unbroken = "USD=1.1415\r\nJPY=185.31";
    for (const QByteArray &cut :
         {QByteArray("USD=1.1415\r\nJPY=18"), QByteArray("USD=1.1415\r\nJPY"),
          QByteArray("USD=1.1415\r\nJPY=")})
        QTest::addRow("ended by the close: cut at \"%s\"", cut.mid(12).constData())
            << EndedByClose(cut) << cut << false;
    QTest::newRow("ended by the close: whole table") << EndedByClose(whole) << whole << true;
    QTest::newRow("length declared: without a final break")
        << WithLength(unbroken, unbroken.size()) << unbroken << true;
    QTest::newRow("length declared: with one") << WithLength(whole, whole.size()) << whole << true;
    QTest::newRow("length declared: cut short")
        << WithLength(unbroken, unbroken.size() + 4) << unbroken << false;
    QTest::newRow("chunked to its last chunk: without a final break")
        << Chunked(unbroken, true) << unbroken << true;
    QTest::newRow("chunked, closed before the last chunk")
        << Chunked(unbroken, false) << unbroken << false;
}

// A body that ends only where the server closes the connection may be cut
// anywhere: only one that ends with its line break replaces the rate file.
// A body whose length was declared and came whole is taken either way.
void TestRefresh::cutBodyKeepsOldFile()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    QFETCH(bool, fetched);
    // cpp-httplib keeps a connection open for the next request; this server
    // closes it, as an old or a broken one does.
    TClosingServer server(answer);
    TProgramFolder folder;
    const QByteArray old = TestFeeds::DailyRates();
    folder.WriteRates(old);
    const TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};

    TRefreshSession session = QuickSession();
    const bool result =
        RefreshRates(config, LocalInstant(GetFileDate(folder.RateFile()) + 1.0), session);

    QCOMPARE(server.Answered(), 1);
    QCOMPARE(result, fetched);
    QCOMPARE(ReadWholeFile(folder.RateFile()), fetched ? body : old);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestRefresh::rateBodyCap_data()
{
    QTest::addColumn<qint64>("size"); // 0: the largest table that may replace the file
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("fetched");
    // With every code once and the longest rates, a table stays far below
    // the cap.
    QTest::newRow("every code there can be") << qint64(0) << false << true;
    // Without an announced length the size can only be noticed while the bytes come in, so both
    // ways of sending are tried on each side of the limit.
    QTest::newRow("every code there can be, no length announced") << qint64(0) << true << true;
    QTest::newRow("one byte more than the cap") << RateFileMaxSize + 1 << false << false;
    QTest::newRow("one byte more, no length announced") << RateFileMaxSize + 1 << true << false;
}

void TestRefresh::rateBodyCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, chunked);
    QFETCH(bool, fetched);
    QByteArray body;
    if (size == 0) {
        for (int n = 0; n < 26 * 26 * 26; ++n) {
            const char code[] = {char('A' + n / 676), char('A' + n / 26 % 26), char('A' + n % 26)};
            body += QByteArray(code, 3) + '=' + QByteArray(MaxRateValueLength, '9') + "\r\n";
        }
    } else {
        // Rate lines to the byte: "USD=1" lines, the first with as many
        // more digits as the size needs.
        const QByteArray line = "USD=1\n";
        body = "USD=1" + QByteArray(int(size % line.size()), '0') + "\n";
        body += line.repeated(int(size / line.size()) - 1);
        QCOMPARE(body.size(), size);
    }
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", body, chunked);
    server.Start();
    TProgramFolder folder;
    const TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};

    TRefreshSession session = QuickSession();
    QCOMPARE(RefreshRates(config, Now(), session), fetched);
    QCOMPARE(QFileInfo(folder.RateFile()).size(), fetched ? body.size() : 0);
}

void TestRefresh::specialFilesAtStartUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipes") << "fifo";
    QTest::newRow("links to a device") << "device";
    QTest::newRow("links that lead nowhere") << "nowhere";
}

// A pipe or a device under the names of the rate file and the banner file is
// no file: the start neither waits on it nor replaces it, and says what it
// says when there is no rate file.
void TestRefresh::specialFilesAtStartUp()
{
    QFETCH(QString, kind);
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    TPngFixture grey;
    grey.Samples = {128};
    // Rates and a banner are both on offer, so the count of zero requests below means that the
    // start did not ask.
    TestRoutes::ServeOneBanner(server, WritePng(grey));
    server.Start();
    TProgramFolder folder;
    const QStringList names{QStringLiteral("rates.dat"), QStringLiteral("Vallumo.dat")};
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(folder.FilePath(name));
        // Opening a pipe for reading normally blocks until someone opens it for writing, and
        // /dev/zero never comes to an end, so a start that read either would not finish. The link
        // to gone has no target at all.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        else
            QVERIFY(QFile::link(kind == QLatin1String("device")
                                    ? QStringLiteral("/dev/zero")
                                    : folder.FilePath(QStringLiteral("gone")),
                                QString::fromLocal8Bit(path)));
    }
    TDialogRecorder dialogs;

    TForm2 form(folder.Options(server.Url()));

    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(dialogs.Shown.size(), 1);
    QCOMPARE(dialogs.LastText(), Edition().NoRatesMessage);
    for (const QString &name : names) {
        const QFileInfo info(folder.FilePath(name));
        QCOMPARE(info.isSymLink(), kind != QLatin1String("fifo"));
        // isFile follows a link to its target. It would turn true if the start had put a regular
        // file under the name.
        QVERIFY(!info.isFile());
    }
}

// The local rate file has the download's cap: one larger is reported and not
// read, and the start goes on.
void TestRefresh::oversizedRateFileIsReported()
{
    TProgramFolder folder;
    folder.WriteRates("USD=2\r\n" + QByteArray(RateFileMaxSize, '\n'));
    TDialogRecorder dialogs;

    TForm2 form(folder.Options());

    QCOMPARE(dialogs.Shown.size(), 1);
    QCOMPARE(dialogs.LastText(),
             Edition().RateFileTooLarge.arg(RateFileMaxSize + 7).arg(RateFileMaxSize));
    QCOMPARE(TForm2Probe::Converter(form).RateList().size(), 0);
}

void TestRefresh::sessionAfterAFailure_data()
{
    QTest::addColumn<QString>("first"); // empty: a port nobody listens on
    QTest::addColumn<bool>("secondFetched");
    // In the first three rows the time runs out before the answer is complete. In the others the
    // fetch fails for another reason, which does not count against the server.
    QTest::newRow("no answer skips the rest") << "/stall" << false;
    QTest::newRow("one byte every 200 ms skips the rest") << "/trickle" << false;
    QTest::newRow("silent midway skips the rest") << "/stall-midway" << false;
    QTest::newRow("refused connection goes on") << QString() << true;
    QTest::newRow("404 goes on") << "/missing" << true;
    QTest::newRow("500 goes on") << "/error" << true;
    QTest::newRow("page instead of rates goes on") << "/portal" << true;
    QTest::newRow("endless body goes on") << "/endless" << true;
}

// One deadline for all fetches of a start; a server that does not answer is
// not asked again, one that refuses or answers with an error is.
void TestRefresh::sessionAfterAFailure()
{
    QFETCH(QString, first);
    QFETCH(bool, secondFetched);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    const QString firstUrl = first.isEmpty()
                                 ? QStringLiteral("http://127.0.0.1:%1/").arg(ClosedLoopbackPort())
                                 : server.Url() + first;
    TRefreshSession session(1s, QuickDownloadOptions());

    QVERIFY(!session.Fetch(firstUrl, RateFileBody(TestFeeds::Today())));
    const bool second =
        session.Fetch(server.Url() + QStringLiteral("/rates"), RateFileBody(TestFeeds::Today()))
            .has_value();

    QCOMPARE(second, secondFetched);
    QCOMPARE(server.RequestedPaths().contains(QStringLiteral("/rates")), secondFetched);
}

void TestRefresh::stoppedSessionBeginsNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("rates") << "rates";
    QTest::newRow("banner") << "banner";
    QTest::newRow("UN table") << "world";
}

// A step of a refresh already stopped (a window closed while another worker
// wrote) begins nothing: no request, not even the folder its file would go
// into.
void TestRefresh::stoppedSessionBeginsNothing()
{
    QFETCH(QString, step);
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", TestRoutes::RatesBody);
    TestRoutes::ServeBody(server, "/un/rates.xml", TestFeeds::WorldTableOfThisMonth());
    TestRoutes::ServeOneBanner(server, "a picture");
    server.Start();
    TProgramFolder folder;
    const auto missing = [&folder](const char *name) {
        const QString path = folder.FilePath(QStringLiteral("store/") + QLatin1String(name));
        return TDataFile{path, path};
    };
    const TOnlineConfig config{
        server.Url(), QString(),
        TDataPaths(missing("rates.dat"), missing("Vallumo.dat"), missing("un-rates.dat")),
        server.Url() + QStringLiteral("/un/rates.xml")};
    std::stop_source stop;
    stop.request_stop();
    TDownloadOptions options = QuickDownloadOptions();
    options.Stop = stop.get_token();
    TRefreshSession session(30s, options);

    if (step == QLatin1String("rates"))
        QVERIFY(!RefreshRates(config, Now(), session));
    else if (step == QLatin1String("world"))
        QVERIFY(!RefreshWorldRates(config, Now(), session));
    else
        RefreshBanner(config, Now(), session);

    QCOMPARE(server.RequestCount(), 0);
    QVERIFY(FolderEntries(folder.Path()).isEmpty());
}

void TestRefresh::startUpWithinTheDeadline_data()
{
    // What the server answers at each address ("" for not served: 404).
    QTest::addColumn<QString>("rates");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("ratesStale");
    QTest::addColumn<QStringList>("requested");
    const QString rateAddress = QStringLiteral("/ezb/c_rates.php");
    const QString counterAddress = QStringLiteral("/banner/banners/count.txt");
    const QString pictureAddress = QStringLiteral("/banner/banners/1.png");
    // The rates are stale here, so they are asked for first and use up the deadline. The counter
    // has an answer ready but must not show up among the requests.
    QTest::newRow("rates unanswered, the banner is not asked for")
        << "/stall"
        << "/rates"
        << "" << true << QStringList{rateAddress};
    QTest::newRow("rates trickling, the banner is not asked for")
        << "/trickle"
        << "/rates"
        << "" << true << QStringList{rateAddress};
    // Fresh rates are not asked for, which leaves the whole time to the banner. The stall then
    // falls on the counter or, in the next row, on the picture that a count of 1 leads to.
    QTest::newRow("counter unanswered") << "/rates"
                                        << "/stall"
                                        << "" << false << QStringList{counterAddress};
    QTest::newRow("picture unanswered")
        << "/rates"
        << "/counter-one"
        << "/stall" << false << QStringList{counterAddress, pictureAddress};
}

// Whatever stalls, the refresh ends at its deadline (shortened here) with
// the files it had, and without a message; the start waits for it here.
void TestRefresh::startUpWithinTheDeadline()
{
    QFETCH(QString, rates);
    QFETCH(QString, counter);
    QFETCH(QString, picture);
    QFETCH(bool, ratesStale);
    QFETCH(QStringList, requested);
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, rates));
    if (counter == QLatin1String("/counter-one"))
        TestRoutes::ServeBody(server, "/banner/banners/count.txt", "1");
    else
        server.Server().Get("/banner/banners/count.txt", TestRoutes::Route(server, counter));
    if (!picture.isEmpty())
        server.Server().Get("/banner/banners/1.png", TestRoutes::Route(server, picture));
    server.Start();
    TProgramFolder folder;
    const QByteArray old = "JPY=160\r\n";
    folder.WriteRates(old);
    TPngFixture grey;
    grey.Samples = {128};
    const QByteArray oldBanner = WritePng(grey);
    folder.WriteFile(QStringLiteral("Vallumo.dat"), oldBanner);
    const QDateTime stale = QDateTime::currentDateTime().addDays(-1);
    if (ratesStale)
        TProgramFolder::SetFileTime(folder.RateFile(), stale);
    TProgramFolder::SetFileTime(folder.FilePath(QStringLiteral("Vallumo.dat")), stale);
    TDialogRecorder dialogs;
    TMainOptions options = folder.Options(server.Url());
    options.RefreshTime = 1s;

    TForm2 form(options);

    QCOMPARE(server.RequestedPaths(), requested);
    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    QCOMPARE(TForm2Probe::Converter(form).RateList().value(1), QStringLiteral("JPY=160"));
    QCOMPARE(ReadWholeFile(folder.FilePath(QStringLiteral("Vallumo.dat"))), oldBanner);
}

QTEST_MAIN(TestRefresh)
#include "test_refresh.moc"
