// The system helpers: text positions, full paths, opening an address, and
// DownloadFile and the download thread against the loopback server.

#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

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
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void unwritableTargetFails();
    void bodyWithoutAFile();
    void threadRunsItsDownloads();
    void terminateEndsAStalledTransfer_data();
    void terminateEndsAStalledTransfer();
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

    QCOMPARE(DownloadFile(server.Url() + path, folder.RateFile(), QuickDownloadOptions()),
             FetchSucceeded);

    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestCMSysUtils::failureKeepsOldFile_data()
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

void TestCMSysUtils::failureKeepsOldFile()
{
    QFETCH(QString, path);
    QFETCH(bool, checkRates);
    const QByteArray old = "JPY=160\r\nUSD=1.05\r\n";
    TProgramFolder folder;
    folder.WriteRates(old);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    const QString url = path.isEmpty()
                            ? QStringLiteral("http://127.0.0.1:%1/rates").arg(ClosedLoopbackPort())
                            : server.Url() + path;
    TDownloadOptions options = QuickDownloadOptions();
    if (checkRates)
        options.Body = RateFileBody(QDateTime::currentDateTimeUtc().date());

    QElapsedTimer clock;
    clock.start();
    const int result = DownloadFile(url, folder.RateFile(), options);

    QVERIFY(result != FetchSucceeded);
    QVERIFY2(clock.elapsed() < 5000, "a failing download must give up within seconds");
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

    QCOMPARE(DownloadFile(server.Url() + QStringLiteral("/rates"), target, QuickDownloadOptions()),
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
    QCOMPARE(DownloadFile(server.Url() + QStringLiteral("/rates"), QString(),
                          QuickDownloadOptions(), &body),
             FetchSucceeded);

    QCOMPARE(body, TestRoutes::RatesBody);
    QCOMPARE(QDir::current().entryList(all), before);
}

// The thread makes its fetches itself, one after the other, with the
// options it was given, and publishes its end.
void TestCMSysUtils::threadRunsItsDownloads()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    int results[2] = {-2, -2};
    bool stopFlagGiven = false;
    {
        TDownload download(QuickDownloadOptions(), [&](const TDownloadOptions &options) {
            stopFlagGiven = options.Stop != nullptr && !StopRequested(options);
            results[0] =
                DownloadFile(server.Url() + QStringLiteral("/missing"), folder.RateFile(), options);
            results[1] =
                DownloadFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options);
        });
        QVERIFY(download.WaitUntil(std::chrono::steady_clock::now() + 30s));
        QVERIFY(download.Finished());
        QVERIFY(!download.Terminated());
    }
    QVERIFY(stopFlagGiven);
    QVERIFY(results[0] != FetchSucceeded);
    QCOMPARE(results[1], FetchSucceeded);
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
}

void TestCMSysUtils::terminateEndsAStalledTransfer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("destroy"); // the owner goes, rather than calling Terminate
    QTest::newRow("no answer: Terminate") << "/stall" << false;
    QTest::newRow("no answer: the owner goes") << "/stall" << true;
    QTest::newRow("falls silent midway: Terminate") << "/stall-midway" << false;
}

// A transfer that waits for a server that will not answer for half a
// minute, with the program's own time-outs, ends when the thread is asked to
// stop; the old file stays and nothing more is fetched.
void TestCMSysUtils::terminateEndsAStalledTransfer()
{
    QFETCH(QString, path);
    QFETCH(bool, destroy);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    const QByteArray old = "JPY=160\r\n";
    folder.WriteRates(old);
    std::atomic<int> result{-2};
    std::atomic<bool> secondFetched{false};
    auto download = std::make_unique<TDownload>(TDownloadOptions(), [&](const TDownloadOptions &o) {
        result = DownloadFile(server.Url() + path, folder.RateFile(), o);
        secondFetched = DownloadFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), o)
                        == FetchSucceeded;
    });
    QTRY_COMPARE(server.RequestedPaths(), QStringList{path});

    // Bounds the test's wait only: the transfer has 15 s before it would
    // give up by itself.
    if (destroy) {
        download.reset();
    } else {
        download->Terminate();
        QVERIFY(download->WaitUntil(std::chrono::steady_clock::now() + 5s));
        download.reset();
    }

    QVERIFY(result != FetchSucceeded);
    QVERIFY(!secondFetched);
    QCOMPARE(server.RequestedPaths(), QStringList{path});
    QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

// A stop that comes while a fetched file is being written waits for the
// write: the file is whole, never half written.
void TestCMSysUtils::writeUnderWayIsFinished()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    std::atomic<bool> writing{false};
    std::atomic<bool> release{false};
    std::atomic<int> result{-2};
    TDownloadOptions options = QuickDownloadOptions();
    options.Replace = [&](const QString &fileName, const QByteArray &bytes) {
        writing = true;
        while (!release)
            std::this_thread::sleep_for(10ms);
        return ReplaceFileContents(fileName, bytes);
    };
    auto download = std::make_unique<TDownload>(options, [&](const TDownloadOptions &o) {
        result = DownloadFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), o);
    });
    QTRY_VERIFY(writing.load());

    download->Terminate();
    QVERIFY(!download->WaitUntil(std::chrono::steady_clock::now() + 200ms));
    release = true;
    download.reset();

    QCOMPARE(result.load(), FetchSucceeded);
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

QTEST_MAIN(TestCMSysUtils)
#include "test_cmsysutils.moc"
