// The download path below DownloadFile: the body's cap and check, the
// deadline, markup, replacing a file on a disk that fills up, whom https
// trusts and where redirects may lead.

#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"
#include "TestTls.h"

#include "online/CMSysUtils.h"
#include "online/U_HttpFetch.h"
#include "online/U_Refresh.h"

#include <QDir>
#include <QtTest>

#include <sys/mount.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A small tmpfs of its own, mounted for the life of the object: a disk that
// can be filled. Needs the right to mount (root); Mounted() tells.
class TSmallDisk
{
public:
    explicit TSmallDisk(int kilobytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        FMounted = FDir.isValid()
                   && ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                              options.constData())
                          == 0;
        FError = errno;
    }
    ~TSmallDisk()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    QString Why() const { return QString::fromLocal8Bit(strerror(FError)); }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString &name) const { return FDir.filePath(name); }

    // Fills the disk with a file of its own, then frees the given number of
    // bytes again.
    bool FillLeaving(qint64 freeBytes) const
    {
        QFile filler(FilePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    int FError = 0;
};

const QByteArray OldRates = "JPY=160\r\nUSD=1.05\r\n";

} // namespace

class TestHttpFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void markup_data();
    void markup();
    void bodyCap_data();
    void bodyCap();
    void checkTurnsBodyIntoFile();
    void deadline_data();
    void deadline();
    void fullDisk_data();
    void fullDisk();
    void certificates_data();
    void certificates();
    void logSaysWhyAFetchFailed_data();
    void logSaysWhyAFetchFailed();
    void redirects_data();
    void redirects();
    void logAddress_data();
    void logAddress();
    void logHidesWhatTheServerSent_data();
    void logHidesWhatTheServerSent();

private:
    QTemporaryDir FKeys;
    TTestAuthority FTrusted{QStringLiteral("Vallumo Test Authority")};
    TTestAuthority FStranger{QStringLiteral("Stranger Authority")};
    QString FTrustedPem;
};

void TestHttpFetch::markup_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("markup");
    QTest::newRow("web page") << QByteArray("<!DOCTYPE html><html></html>") << true;
    QTest::newRow("after blanks, tabs and line breaks") << QByteArray(" \t\r\n\n <html>") << true;
    QTest::newRow("after a byte order mark") << QByteArray("\xEF\xBB\xBF<!DOCTYPE html>") << true;
    QTest::newRow("after a byte order mark and blanks")
        << QByteArray("\xEF\xBB\xBF \r\n<html>") << true;
    QTest::newRow("after a form feed") << QByteArray("\f<html>") << true;
    QTest::newRow("rates") << QByteArray("USD=1.0841\r\n") << false;
    QTest::newRow("rates after a byte order mark") << QByteArray("\xEF\xBB\xBFUSD=1.0841") << false;
    QTest::newRow("a number, then markup") << QByteArray("5 <b>x</b>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank lines only") << QByteArray("\r\n  \n") << false;
}

void TestHttpFetch::markup()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, markup);
    QCOMPARE(IsMarkup(body), markup);
}

void TestHttpFetch::bodyCap_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("chunked"); // no length announced
    QTest::addColumn<bool>("fetched");
    QTest::newRow("at the cap") << 1000 << false << true;
    QTest::newRow("one byte over, announced") << 1001 << false << false;
    QTest::newRow("at the cap, unannounced") << 1000 << true << true;
    QTest::newRow("one byte over, unannounced") << 1001 << true << false;
}

// A body over its cap fails while it comes, and nothing of it is kept.
void TestHttpFetch::bodyCap()
{
    QFETCH(int, size);
    QFETCH(bool, chunked);
    QFETCH(bool, fetched);
    const QByteArray body(size, 'x');
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/body", body, chunked);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("old");
    TDownloadOptions options = QuickDownloadOptions();
    options.Body.MaxSize = 1000;

    QByteArray kept;
    const int result = DownloadFile(server.Url() + QStringLiteral("/body"), options, kept);
    QCOMPARE(result == FetchSucceeded, fetched);
    QCOMPARE(kept, fetched ? body : QByteArray());
    QCOMPARE(FetchToFile(server.Url() + QStringLiteral("/body"), folder.RateFile(), options)
                 == FetchSucceeded,
             fetched);
    QCOMPARE(ReadWholeFile(folder.RateFile()), fetched ? body : QByteArray("old"));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

// What the body's check makes of the body is what the file gets.
void TestHttpFetch::checkTurnsBodyIntoFile()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    TDownloadOptions options = QuickDownloadOptions();
    options.Body.Check = [](QByteArray &body, TBodyEnd) {
        body = body.toLower();
        return QString();
    };
    QCOMPARE(FetchToFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options),
             FetchSucceeded);
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody.toLower());
}

void TestHttpFetch::deadline_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeLeft"); // milliseconds until the deadline
    QTest::addColumn<int>("expectedRequests");
    QTest::newRow("no answer") << "/stall" << 700 << 1;
    QTest::newRow("one byte every 200 ms") << "/trickle" << 700 << 1;
    QTest::newRow("deadline already passed") << "/rates" << 0 << 0;
}

// However the data comes, a download is over by its deadline, and it failed
// for lack of an answer.
void TestHttpFetch::deadline()
{
    QFETCH(QString, path);
    QFETCH(int, timeLeft);
    QFETCH(int, expectedRequests);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    TDownloadOptions options = QuickDownloadOptions();
    options.StallTimeout = 10s; // only the deadline can end the trickle
    options.Deadline = TDownloadOptions::TClock::now() + std::chrono::milliseconds(timeLeft);

    const int result = FetchToFile(server.Url() + path, folder.RateFile(), options);

    QVERIFY2(IsNoAnswer(result), qPrintable(QString::number(result)));
    QCOMPARE(server.RequestCount(), expectedRequests);
    QCOMPARE(ReadWholeFile(folder.RateFile()), QByteArray("JPY=160\r\n"));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestHttpFetch::fullDisk_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("36-byte rates on a full disk") << qint64(0) << QByteArray(36, '1');
    // Cut at the free space, the file would end in the middle of a rate.
    QByteArray rates;
    for (int i = 0; rates.size() < 12083; ++i)
        rates += "C" + QByteArray::number(1000 + i) + "=170.12\r\n";
    QTest::newRow("11.8 KiB of rates with 8 KiB free") << qint64(8192) << rates;
}

// A disk that takes only part of the body: the download fails, the old file
// stays byte for byte and no temporary file is left.
void TestHttpFetch::fullDisk()
{
    QFETCH(qint64, freeBytes);
    QFETCH(QByteArray, body);
    TSmallDisk disk(64);
    if (!disk.Mounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs (%1); run as root to test a "
                                        "full disk")
                             .arg(disk.Why())));
    const QByteArray old = "JPY=160.50\r\nUSD=1.05\r\n";
    const QString target = disk.FilePath(QStringLiteral("rates.dat"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    QVERIFY(disk.FillLeaving(freeBytes));
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/body", body, false);
    server.Start();

    QCOMPARE(FetchToFile(server.Url() + QStringLiteral("/body"), target, QuickDownloadOptions()),
             FetchFailed);

    QCOMPARE(ReadWholeFile(target), old);
    QCOMPARE(FolderEntries(disk.Path()),
             (QStringList{QStringLiteral("filler"), QStringLiteral("rates.dat")}));
}

void TestHttpFetch::initTestCase()
{
    QVERIFY(FKeys.isValid());
    FTrustedPem = FTrusted.WritePem(FKeys.filePath(QStringLiteral("trusted.pem")));
}

void TestHttpFetch::cleanup()
{
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

void TestHttpFetch::certificates_data()
{
    QTest::addColumn<bool>("byStranger"); // issued by an authority nobody trusts
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("validToDays");
    QTest::addColumn<bool>("trustTestAuthority");     // the download's CaFile names it
    QTest::addColumn<bool>("authorityInEnvironment"); // SSL_CERT_FILE/DIR name it
    QTest::addColumn<bool>("expectFetched");

    const QStringList loopback{QStringLiteral("127.0.0.1")};
    QTest::newRow("issued by the trusted test authority")
        << false << loopback << 1 << true << false << true;
    QTest::newRow("issued by an authority nobody trusts")
        << true << loopback << 1 << true << false << false;
    QTest::newRow("trusted, but for another host")
        << false << QStringList{QStringLiteral("www.example.com")} << 1 << true << false << false;
    QTest::newRow("trusted, but expired") << false << loopback << -1 << true << false << false;
    QTest::newRow("the system's store does not know the test authority")
        << false << loopback << 1 << false << false << false;
    QTest::newRow("the environment cannot add an authority")
        << false << loopback << 1 << false << true << false;
}

void TestHttpFetch::certificates()
{
    QFETCH(bool, byStranger);
    QFETCH(QStringList, hosts);
    QFETCH(int, validToDays);
    QFETCH(bool, trustTestAuthority);
    QFETCH(bool, authorityInEnvironment);
    QFETCH(bool, expectFetched);

    const TTestAuthority &issuer = byStranger ? FStranger : FTrusted;
    TTestHttpServer server(issuer.Issue(hosts, validToDays - 2, validToDays));
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    TDownloadOptions options = QuickDownloadOptions();
    if (trustTestAuthority)
        options.CaFile = FTrustedPem;
    if (authorityInEnvironment) {
        qputenv("SSL_CERT_FILE", QFile::encodeName(FTrustedPem));
        qputenv("SSL_CERT_DIR", QFile::encodeName(FKeys.path()));
    }

    const int result =
        FetchToFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options);

    QCOMPARE(result == 0, expectFetched);
    QCOMPARE(ReadWholeFile(folder.RateFile()), expectFetched ? TestRoutes::RatesBody : OldRates);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

namespace {

QStringList Logged;

void KeepOnlineMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("vallumo.online"))
        Logged.append(message);
}

} // namespace

void TestHttpFetch::logSaysWhyAFetchFailed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // in the line of the fetch
    QTest::newRow("page") << "/portal"
                          << "markup that is not the daily rate feed";
    QTest::newRow("script line") << "/portal-script"
                                 << "markup";
    QTest::newRow("HTTP error") << "/missing"
                                << "libcurl error 22";
    QTest::newRow("body over the cap") << "/endless"
                                       << "the body grew past";
    QTest::newRow("success") << "/rates"
                             << "24 bytes";
}

// Off by default; on, each fetch says its address and what became of it.
void TestHttpFetch::logSaysWhyAFetchFailed()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TDownloadOptions options = QuickDownloadOptions();
    options.Body = RateFileBody(QDateTime::currentDateTimeUtc().date());
    const QString url = server.Url() + path;
    Logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepOnlineMessage);
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    QByteArray body;

    DownloadFile(url, options, body);
    QCOMPARE(Logged, QStringList());
    QLoggingCategory::setFilterRules(QStringLiteral("vallumo.online.debug=true"));
    DownloadFile(url, options, body);

    QCOMPARE(Logged.size(), 1);
    QVERIFY2(Logged.front().contains(url) && Logged.front().contains(reason),
             qPrintable(Logged.front()));
}

void TestHttpFetch::redirects_data()
{
    // The servers a redirect chain passes, in order: "s" https, "p" plain http.
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("expectFetched");

    QTest::newRow("https to https is followed") << "ss" << true;
    QTest::newRow("http to https is followed") << "ps" << true;
    QTest::newRow("http to http is followed") << "pp" << true;
    QTest::newRow("https never leads down to plain http") << "sp" << false;
    QTest::newRow("nor does https reached from http") << "psp" << false;
    QTest::newRow("nor a later step of an https chain") << "ssp" << false;
}

void TestHttpFetch::redirects()
{
    QFETCH(QString, chain);
    QFETCH(bool, expectFetched);

    const TTestCertificate certificate = FTrusted.Issue();
    std::vector<std::unique_ptr<TTestHttpServer>> servers;
    for (const QChar step : chain)
        servers.push_back(step == u's' ? std::make_unique<TTestHttpServer>(certificate)
                                       : std::make_unique<TTestHttpServer>());
    // Started from the last, so that each knows where the next one listens.
    TestRoutes::Register(*servers.back());
    servers.back()->Start();
    for (size_t i = servers.size() - 1; i-- > 0;) {
        const QString next =
            i + 2 == servers.size() ? QStringLiteral("/rates") : QStringLiteral("/moved");
        const std::string location = (servers[i + 1]->Url() + next).toStdString();
        servers[i]->Server().Get("/moved",
                                 [location](const httplib::Request &, httplib::Response &response) {
                                     response.set_redirect(location);
                                 });
        servers[i]->Start();
    }
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    TDownloadOptions options = QuickDownloadOptions();
    options.CaFile = FTrustedPem;

    const int result =
        FetchToFile(servers.front()->Url() + QStringLiteral("/moved"), folder.RateFile(), options);

    QCOMPARE(result == 0, expectFetched);
    // A refused redirect does not even ask the plain server.
    const qsizetype downgrade = chain.indexOf(QLatin1String("sp"));
    for (size_t i = 0; i < servers.size(); ++i)
        QCOMPARE(servers[i]->RequestCount(), downgrade < 0 || qsizetype(i) <= downgrade ? 1 : 0);
    QCOMPARE(ReadWholeFile(folder.RateFile()), expectFetched ? TestRoutes::RatesBody : OldRates);
}

void TestHttpFetch::logAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char *name, const QString &address, const char *shown) {
        QTest::newRow(name) << address << QString::fromUtf8(shown);
    };
    row("plain address", QStringLiteral("https://example.org/ezb/c_rates.php"),
        "https://example.org/ezb/c_rates.php");
    row("user and password", QStringLiteral("https://user:secret@example.org:8443/rates"),
        "https://***@example.org:8443/rates");
    row("password holding an at sign", QStringLiteral("http://user:p@ss@example.org/"),
        "http://***@example.org/");
    row("user alone", QStringLiteral("http://user@example.org"), "http://***@example.org");
    row("at sign in the path", QStringLiteral("http://example.org/users/@me"),
        "http://example.org/users/@me");
    row("token in the query", QStringLiteral("https://example.org/rates?token=abc123&day=1"),
        "https://example.org/rates?***");
    row("query without a path", QStringLiteral("https://example.org?token=abc"),
        "https://example.org?***");
    row("token in the fragment", QStringLiteral("https://example.org/r#access_token=abc"),
        "https://example.org/r#***");
    row("query and fragment", QStringLiteral("http://example.org/r?key=1#k=2"),
        "http://example.org/r?***#***");
    row("all of it", QStringLiteral("https://u:pw@example.org/r?token=t#f"),
        "https://***@example.org/r?***#***");
    row("relative address with a query", QStringLiteral("/moved?token=abc"), "/moved?***");
    row("no scheme, user and password", QStringLiteral("user:secret@example.org/rates"),
        "***@example.org/rates");
    row("no scheme, password holding an at sign", QStringLiteral("u:p@ss@example.org:8080"),
        "***@example.org:8080");
    row("no scheme, an address in the query",
        QStringLiteral("user:secret@example.org/r?next=http://a@b/"), "***@example.org/r?***");
    row("no scheme, no credentials", QStringLiteral("example.org/users/@me"),
        "example.org/users/@me");
    row("scheme-relative address", QStringLiteral("//user:secret@example.org/r"),
        "//***@example.org/r");
    row("relative address with an at sign", QStringLiteral("/users/@me"), "/users/@me");
    row("escape bytes", QStringLiteral("http://example.org/\x1b[2J\x1b]0;title\x07"),
        "http://example.org/\\x1b[2J\\x1b]0;title\\x07");
    row("line break forging a log line",
        QStringLiteral("http://example.org/x\r\nfetched http://example.com"),
        "http://example.org/x\\x0d\\x0afetched http://example.com");
    row("escape in the host", QStringLiteral("http://exa\x1bmple.org/"),
        "http://exa\\x1bmple.org/");
    row("escape in the password", QStringLiteral("http://u:p\x1bw@example.org/"),
        "http://***@example.org/");
    row("delete and an 8-bit control",
        QStringLiteral("http://example.org/a") + QChar(0x7f) + QChar(0x9b) + QStringLiteral("31m"),
        "http://example.org/a\\x7f\\x9b31m");
    row("direction override",
        QStringLiteral("http://example.org/") + QChar(0x202e) + QStringLiteral("fdp.exe"),
        "http://example.org/\\u202efdp.exe");
    row("backslash", QStringLiteral("http://example.org/a\\x1b"), "http://example.org/a\\\\x1b");
    row("line separator forging a log line",
        QStringLiteral("http://example.org/x") + QChar(0x2028) + QStringLiteral("fetched"),
        "http://example.org/x\\u2028fetched");
    row("paragraph separator",
        QStringLiteral("http://example.org/x") + QChar(0x2029) + QStringLiteral("y"),
        "http://example.org/x\\u2029y");
    row("next line, a C1 control",
        QStringLiteral("http://example.org/x") + QChar(0x85) + QStringLiteral("y"),
        "http://example.org/x\\x85y");
    row("letters beyond ASCII", QStringLiteral("http://example.org/k\u00f6ln"),
        "http://example.org/k\u00f6ln");
}

// What the log shows of an address: no credentials, no query or fragment,
// and nothing that a terminal would take as a command.
void TestHttpFetch::logAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(LogAddress(address), shown);
}

void TestHttpFetch::logHidesWhatTheServerSent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("server address with a password and a token") << "address";
    QTest::newRow("redirect to plain http with a password and a token") << "redirect";
    QTest::newRow("address with escape bytes") << "escapes";
}

// Through real fetches: whatever the configured address or a server's
// redirect holds, the log line says where, without the secrets and without
// a raw control byte.
void TestHttpFetch::logHidesWhatTheServerSent()
{
    QFETCH(QString, kind);
    TTestHttpServer plain;
    TestRoutes::Register(plain);
    plain.Start();
    const QString secret = QStringLiteral("hunter2");
    const QString token = QStringLiteral("s3cr3t-t0ken");
    const QString withSecrets = QStringLiteral("http://user:%1@127.0.0.1:%2/rates?token=%3")
                                    .arg(secret)
                                    .arg(plain.Port())
                                    .arg(token);
    TTestHttpServer secure(FTrusted.Issue());
    const std::string location = withSecrets.toStdString();
    secure.Server().Get("/moved",
                        [location](const httplib::Request &, httplib::Response &response) {
                            response.set_redirect(location);
                        });
    secure.Start();
    TDownloadOptions options = QuickDownloadOptions();
    options.CaFile = FTrustedPem;
    QString url = withSecrets;
    if (kind == QLatin1String("redirect"))
        url = secure.Url() + QStringLiteral("/moved");
    else if (kind == QLatin1String("escapes"))
        url = plain.Url() + QStringLiteral("/rates\x1b[2J\x1b]0;owned\x07");
    Logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepOnlineMessage);
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    QLoggingCategory::setFilterRules(QStringLiteral("vallumo.online.debug=true"));
    QByteArray body;

    const int result = DownloadFile(url, options, body);

    QCOMPARE(result == FetchSucceeded, kind == QLatin1String("address"));
    QCOMPARE(Logged.size(), 1);
    const QString line = Logged.front();
    QVERIFY2(!line.contains(secret) && !line.contains(token), qPrintable(line));
    QVERIFY2(std::none_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; }),
             qPrintable(line));
    if (kind == QLatin1String("redirect"))
        QVERIFY2(
            line.contains(QStringLiteral("(http://***@127.0.0.1:%1/rates?***)").arg(plain.Port())),
            qPrintable(line));
    else if (kind == QLatin1String("escapes"))
        QVERIFY2(line.contains(QLatin1String("/rates\\x1b[2J\\x1b]0;owned\\x07")),
                 qPrintable(line));
    else
        QVERIFY2(
            line.contains(QStringLiteral("http://***@127.0.0.1:%1/rates?***").arg(plain.Port())),
            qPrintable(line));
}

QTEST_MAIN(TestHttpFetch)
#include "test_httpfetch.moc"
