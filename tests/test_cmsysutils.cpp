// The system helpers: text positions, full paths, opening an address, and
// DownloadFile and the download thread against the loopback server.

#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

class TestCMSysUtils : public QObject
{
    Q_OBJECT

private slots:
    void getFullPath();
    void shellOpen();

    void successWritesBody_data();
    void successWritesBody();
    void failingAnswerGivesUp_data();
    void failingAnswerGivesUp();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void unwritableTargetFails();
    void bodyWithoutAFile();
    void refreshAnnouncesByKind();
    void destroyEndsAStalledTransfer_data();
    void destroyEndsAStalledTransfer();
    void writeUnderWayIsFinished();
};

void TestCMSysUtils::getFullPath()
{
    QTemporaryDir folder;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const QString current = QDir::currentPath();
    const QString relative = GetFullPath(QStringLiteral("rates.dat"));
    const QString dotted = GetFullPath(QStringLiteral("sub/../rates.dat"));
    const QString absolute = GetFullPath(QStringLiteral("/opt/x/rates.dat"));
    QDir::setCurrent(saved);

    QCOMPARE(relative, current + QStringLiteral("/rates.dat"));
    QCOMPARE(dotted, current + QStringLiteral("/rates.dat"));
    QCOMPARE(absolute, QStringLiteral("/opt/x/rates.dat"));
}

void TestCMSysUtils::shellOpen()
{
    TUrlRecorder recorder;
    const bool opened = ShellOpen(QStringLiteral("http://www.example.com"));
    const bool openedEmpty = ShellOpen(QString());

    QVERIFY(opened);
    QVERIFY(!openedEmpty);
    QCOMPARE(recorder.Opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
}

void TestCMSysUtils::successWritesBody_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("oldContents"); // empty: no file before

    QTest::newRow("new file") << "/rates" << QByteArray();
    QTest::newRow("replaces an old file") << "/rates" << QByteArray("JPY=160\r\n");
    QTest::newRow("follows a redirect") << "/redirect" << QByteArray("JPY=160\r\n");
}

void TestCMSysUtils::successWritesBody()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, oldContents);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    if (!oldContents.isEmpty())
        folder.WriteRates(oldContents);

    QCOMPARE(FetchToFile(server.Url() + path, folder.RateFile(), QuickDownloadOptions()),
             FetchSucceeded);

    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

namespace {

// The rate address of each failing answer: the path on the server, or a
// port nobody listens on.
QString FailingUrl(const TTestHttpServer &server, const QString &path)
{
    return path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/rates").arg(ClosedLoopbackPort())
                          : server.Url() + path;
}

} // namespace

void TestCMSysUtils::failingAnswerGivesUp_data()
{
    QTest::addColumn<QString>("path");    // empty: a port nobody listens on
    QTest::addColumn<bool>("checkRates"); // taken as a rate body

    QTest::newRow("connection refused") << QString() << false;
    QTest::newRow("404") << "/missing" << false;
    QTest::newRow("500 with a page") << "/error" << false;
    QTest::newRow("body shorter than announced") << "/truncated" << false;
    QTest::newRow("no answer") << "/stall" << false;
    QTest::newRow("falls silent midway") << "/stall-midway" << false;
    QTest::newRow("endless redirects") << "/redirect-loop" << false;
    QTest::newRow("page instead of rates") << "/portal" << true;
    QTest::newRow("endless rate body") << "/endless" << true;
    QTest::newRow("endless body of any kind") << "/endless" << false;
}

// A fetch from an answer that fails, of a rate body or of any, is a failed
// download, over within seconds.
void TestCMSysUtils::failingAnswerGivesUp()
{
    QFETCH(QString, path);
    QFETCH(bool, checkRates);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TDownloadOptions options = QuickDownloadOptions();
    if (checkRates)
        options.Body = RateFileBody(QDateTime::currentDateTimeUtc().date());

    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    const int result = DownloadFile(FailingUrl(server, path), options, body);

    QVERIFY(result != FetchSucceeded);
    QVERIFY2(clock.elapsed() < 5000, "a failing download must give up within seconds");
}

void TestCMSysUtils::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("path"); // empty: a port nobody listens on

    QTest::newRow("connection refused") << QString();
    QTest::newRow("404") << "/missing";
    QTest::newRow("500 with a page") << "/error";
    QTest::newRow("body shorter than announced") << "/truncated";
    QTest::newRow("no answer") << "/stall";
    QTest::newRow("falls silent midway") << "/stall-midway";
    QTest::newRow("endless redirects") << "/redirect-loop";
    QTest::newRow("page instead of rates") << "/portal";
    QTest::newRow("endless body") << "/endless";
}

// The refresh fetches a due rate file from an answer that fails, and writes
// what it keeps as the program does (ReplaceFileContents): once it has
// ended, the old file is there byte for byte, and nothing beside it.
void TestCMSysUtils::failureKeepsOldFile()
{
    QFETCH(QString, path);
    const QByteArray old = "JPY=160\r\nUSD=1.05\r\n";
    TProgramFolder folder;
    folder.WriteRates(old); // a day old by the refresh's clock
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    const TOnlineConfig config{server.Url(), FailingUrl(server, path),
                               ResolveDataPaths(folder.ExecutablePath())};
    QObject receiver;
    TDownload download(config, Now() + 24h, 30s, QuickDownloadOptions(), ReplaceFileContents,
                       &receiver, TRefreshListener());

    QVERIFY(download.WaitUntil(std::chrono::steady_clock::now() + 30s));

    if (!path.isEmpty())
        QVERIFY(server.RequestedPaths().contains(path));
    QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestCMSysUtils::unwritableTargetFails()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    const QString target = folder.FilePath(QStringLiteral("no-such-folder/rates.dat"));

    QCOMPARE(FetchToFile(server.Url() + QStringLiteral("/rates"), target, QuickDownloadOptions()),
             FetchFailed);
    QVERIFY(FolderEntries(folder.Path()).isEmpty());
}

void TestCMSysUtils::bodyWithoutAFile()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList before = QDir::current().entryList(all);

    QByteArray body;
    QCOMPARE(DownloadFile(server.Url() + QStringLiteral("/rates"), QuickDownloadOptions(), body),
             FetchSucceeded);

    QCOMPARE(body, TestRoutes::RatesBody);
    QCOMPARE(QDir::current().entryList(all), before);
}

namespace {

// A refresh of both kept files from the server, the rates from ratesPath.
TOnlineConfig RefreshConfig(const TTestHttpServer &server, const QString &ratesPath,
                            const TProgramFolder &folder)
{
    return {server.Url(), server.Url() + ratesPath, ResolveDataPaths(folder.ExecutablePath())};
}

} // namespace

// The refresh fetches the rates and then the banner on its own thread, and
// tells the listener of each by its kind, in order, then of its end.
void TestCMSysUtils::refreshAnnouncesByKind()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    TPngFixture grey;
    grey.Samples = {128};
    const QByteArray picture = WritePng(grey);
    TestRoutes::ServeOneBanner(server, picture);
    server.Start();
    TProgramFolder folder;
    QObject receiver;
    QStringList heard;
    const auto name = [](TDataKind kind) {
        return kind == TDataKind::Rates ? QStringLiteral("rates") : QStringLiteral("banner");
    };
    // The rates come after half a second: the listener is in place by then.
    TDownload download(RefreshConfig(server, QStringLiteral("/slow"), folder), Now(), 30s,
                       QuickDownloadOptions(), ReplaceFileContents, &receiver,
                       {[&](TDataKind kind) { heard << QStringLiteral("arrived ") + name(kind); },
                        [&](TDataKind kind) { heard << QStringLiteral("over ") + name(kind); },
                        [&] { heard << QStringLiteral("ended"); }});
    QVERIFY(download.Listen());

    QTRY_COMPARE_WITH_TIMEOUT(
        heard,
        QStringList({"arrived rates", "over rates", "arrived banner", "over banner", "ended"}),
        30000);
    QVERIFY(download.WaitUntil(std::chrono::steady_clock::now()));
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(ReadWholeFile(GetBannerFileName(folder.ExecutablePath())), picture);
}

// Destroying the refresh while a transfer waits for a server that will not
// answer for half a minute ends it at once; nothing more is fetched.
void TestCMSysUtils::destroyEndsAStalledTransfer_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no answer") << "/stall";
    QTest::newRow("falls silent midway") << "/stall-midway";
}

void TestCMSysUtils::destroyEndsAStalledTransfer()
{
    QFETCH(QString, path);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    const QByteArray old = "JPY=160\r\n";
    folder.WriteRates(old); // a day old by the refresh's clock
    QObject receiver;
    auto download = std::make_unique<TDownload>(RefreshConfig(server, path, folder), Now() + 24h,
                                                30s, TDownloadOptions(), ReplaceFileContents,
                                                &receiver, TRefreshListener());
    QTRY_COMPARE(server.RequestedPaths(), QStringList{path});

    QElapsedTimer clock;
    clock.start();
    download.reset();
    // Generous: the stop wakes the transfer's wait at once.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.RequestedPaths(), QStringList{path});
    QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

// A stop that comes while a fetched file is being written waits for the
// write: the file is whole, never half written, and nothing follows it.
void TestCMSysUtils::writeUnderWayIsFinished()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    std::atomic<bool> writing{false};
    std::atomic<bool> release{false};
    const TWriteFile slowDisk = [&](const QString &fileName, const QByteArray &bytes) {
        writing = true;
        while (!release)
            std::this_thread::sleep_for(10ms);
        return ReplaceFileContents(fileName, bytes);
    };
    QObject receiver;
    auto download = std::make_unique<TDownload>(RefreshConfig(server, "/rates", folder),
                                                Now() + 24h, 30s, QuickDownloadOptions(), slowDisk,
                                                &receiver, TRefreshListener());
    QTRY_VERIFY(writing.load());

    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        release = true;
    });
    download.reset();
    QVERIFY(release.load());
    releaser.join();

    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(server.RequestedPaths(), QStringList{QStringLiteral("/rates")});
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

QTEST_MAIN(TestCMSysUtils)
#include "test_cmsysutils.moc"
