// The system helpers: text positions, full paths, opening an address, and
// DownloadFile and the download thread against the loopback server.

#include "TestFeeds.h"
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
#include <QScopeGuard>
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
    void closeWhileAWriteIsHeld_data();
    void closeWhileAWriteIsHeld();
};

void TestCMSysUtils::getFullPath()
{
    QTemporaryDir folder;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Read back from Qt and not taken from folder.path(), because the two can differ where the
    // temporary folder is reached through a symbolic link.
    const QString current = QDir::currentPath();
    const QString relative = GetFullPath(QStringLiteral("rates.dat"));
    const QString dotted = GetFullPath(QStringLiteral("sub/../rates.dat"));
    const QString absolute = GetFullPath(QStringLiteral("/opt/x/rates.dat"));
    // The directory is restored before the comparisons, as a failing one returns at once and would
    // leave the process in a folder about to be deleted.
    QDir::setCurrent(saved);

    QCOMPARE(relative, current + QStringLiteral("/rates.dat"));
    QCOMPARE(dotted, current + QStringLiteral("/rates.dat"));
    QCOMPARE(absolute, QStringLiteral("/opt/x/rates.dat"));
}

void TestCMSysUtils::shellOpen()
{
    // Has to exist before ShellOpen is called, so that the address is recorded.
    TUrlRecorder recorder;
    const bool opened = ShellOpen(QStringLiteral("http://www.example.com"));
    const bool openedEmpty = ShellOpen(QString());

    QVERIFY(opened);
    QVERIFY(!openedEmpty);
    // One entry for two calls: the empty address was refused before it was passed on.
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

void TestCMSysUtils::closeWhileAWriteIsHeld_data()
{
    QTest::addColumn<bool>("worldHeld"); // the UN table's write held, else the rate file's
    QTest::newRow("UN table's write held, the rates answer after the close") << true;
    QTest::newRow("rate file's write held, the UN table answers after the close") << false;
}

// The close comes while one worker writes and the other still waits for its
// answer: both are asked to stop before either is waited for. The held write
// is finished whole; the answer that comes after the close is written
// nowhere, no request (the banner's neither) starts after it, and the close
// is over once the held write is.
void TestCMSysUtils::closeWhileAWriteIsHeld()
{
    QFETCH(bool, worldHeld);
    TPngFixture grey;
    grey.Samples = {128};
    const QByteArray picture = WritePng(grey);
    const QByteArray table = TestFeeds::WorldTableOfThisMonth();
    const QString ratesPath = QStringLiteral("/ezb/c_rates.php");
    const QString worldPath = QStringLiteral("/un/rates.xml");
    TestRoutes::THeldAnswer late; // outlives the server's handlers
    TTestHttpServer server;
    if (worldHeld) {
        server.Server().Get(ratesPath.toStdString(),
                            late.Serve(server, 200, TestRoutes::RatesBody));
        TestRoutes::ServeBody(server, worldPath.toStdString(), table);
    } else {
        TestRoutes::ServeBody(server, ratesPath.toStdString(), TestRoutes::RatesBody);
        server.Server().Get(worldPath.toStdString(), late.Serve(server, 200, table));
    }
    TestRoutes::ServeOneBanner(server, picture);
    server.Start();
    // Every kept file is due by the refresh's clock, a day on.
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    folder.WriteStarterWorldRates();
    folder.WriteFile(QStringLiteral("Vallumo.dat"), "an old banner");
    const QStringList names = FolderEntries(folder.Path());
    QCOMPARE(names, (QStringList{"Vallumo.dat", "rates.dat", "un-rates.dat"}));
    QList<QByteArray> old;
    for (const QString &name : names)
        old << ReadWholeFile(folder.FilePath(name));

    const QString heldName =
        worldHeld ? QStringLiteral("un-rates.dat") : QStringLiteral("rates.dat");
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    QByteArray heldBytes;
    const TWriteFile write = [&](const QString &fileName, const QByteArray &bytes) {
        if (QFileInfo(fileName).fileName() == heldName) {
            heldBytes = bytes;
            holding = true;
            while (!release)
                std::this_thread::sleep_for(10ms);
        }
        return ReplaceFileContents(fileName, bytes);
    };
    QList<TDataKind> over;
    QObject receiver;
    // The stall time-out is the program's own: the late answer waits for the
    // test, not for the transfer to give up.
    auto download = std::make_unique<TDownload>(
        TOnlineConfig{server.Url(), server.Url() + ratesPath,
                      ResolveDataPaths(folder.ExecutablePath()), server.Url() + worldPath},
        Now() + 24h, 30s, TDownloadOptions(), write, &receiver,
        TRefreshListener{{}, [&over](TDataKind kind) { over << kind; }, {}});
    // Nothing is left waiting, whatever fails.
    const auto letGo = qScopeGuard([&] {
        release = true;
        late.Release();
    });
    QVERIFY(download->Listen());
    const QString latePath = worldHeld ? ratesPath : worldPath;
    QTRY_VERIFY_WITH_TIMEOUT(holding && server.RequestedPaths().contains(latePath), 20000);

    // The close, on a thread of its own: it waits for the held write.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        download.reset();
        closed = true;
    });
    // The stop ends the other worker's fetch at once; one that goes on ends
    // only once its answer has come and been taken in.
    const TDataKind lateKind = worldHeld ? TDataKind::Rates : TDataKind::WorldRates;
    const bool stoppedByTheClose = QTest::qWaitFor([&] { return over.contains(lateKind); }, 5000);
    late.Release();
    static_cast<void>(QTest::qWaitFor([&] { return over.contains(lateKind); }, 5000));
    const bool closedWhileHeld = closed;
    release = true;
    closer.join();

    QVERIFY(!closedWhileHeld);
    QStringList unlike; // the files that are not as they should be
    for (int i = 0; i < names.size(); ++i)
        if (ReadWholeFile(folder.FilePath(names[i])) != (names[i] == heldName ? heldBytes : old[i]))
            unlike << names[i];
    QCOMPARE(unlike.join(QStringLiteral(", ")), QString());
    QCOMPARE(FolderEntries(folder.Path()), names);
    QStringList asked = server.RequestedPaths();
    asked.sort();
    QCOMPARE(asked, (QStringList{ratesPath, worldPath}));
    QVERIFY2(stoppedByTheClose, "the close did not stop the other worker's fetch");
}

QTEST_MAIN(TestCMSysUtils)
#include "test_cmsysutils.moc"
