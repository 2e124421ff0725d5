/*
 * Fetches bodies from a local test server through DownloadFile() and RunDownload() and checks what
 * is left on the disk, then tries a few string, path and address helpers. A download case
 * registers its routes, starts the server, gives the target an old content where that matters and
 * fetches with the short time-outs of QuickOptions(). Afterwards it compares the target's bytes
 * and usually the folder's whole listing, which shows up temporary files left behind. The
 * full-disk case swaps the usual folder for a small mounted disk and is skipped where mounting
 * isn't allowed.
 */
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>

using namespace std::chrono_literals;

namespace {

// Short time-outs, so a dead server costs a test a second.
TDownloadOptions QuickOptions()
{
    // Cases start from these options and change only what they are about, such as the body's cap
    // or the deadline.
    TDownloadOptions options;
    options.ConnectTimeout = 1s;
    options.StallTimeout = 500ms;
    return options;
}

// Hidden entries are included, so a temporary file with a leading dot is seen as well. Sorting by
// name gives the lists a fixed order to compare with.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A small tmpfs of its own, mounted for the life of the object: a disk that
// can be filled. Needs the right to mount (root); Mounted() tells.
class TSmallDisk
{
public:
    explicit TSmallDisk(int kilobytes)
    {
        // For 64 this is "size=64k", the most the file system will hold.
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        // The folder is checked first, so nothing is mounted when it couldn't be created.
        FMounted = FDir.isValid()
                   && ::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0,
                              options.constData())
                          == 0;
        // Taken at once, since a later library call may overwrite errno. Its value means something
        // only when Mounted() is false.
        FError = errno;
    }
    ~TSmallDisk()
    {
        // This runs before the member FDir is destroyed, so the folder is no longer a mount point
        // when it is removed. MNT_DETACH lets the unmount succeed even while something on the disk
        // is still in use.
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
        // Files that must keep their content have to be written before this call. In fullDisk()
        // with 4 KiB pages, rates.dat takes one of the 16 pages and the filler the other 15, or
        // 61440 bytes; freeing 8192 cuts it to 53248.
        QFile filler(FilePath(QStringLiteral("filler")));
        // Without a buffer, write() reports what the disk took, not what Qt accepted for later.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        // Ends at the first short or failed write, which is the sign that the disk is full.
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Shortening the file gives its last blocks back to the disk. The lower bound of 0 keeps a
        // request for more than the filler holds from giving a negative size.
        return filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    int FError = 0;
};

} // namespace

// Records the addresses the desktop was asked to open.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    // QDesktopServices calls this by its name, passed as "Open" in shellOpen(), so it must remain
    // a slot with that name and a single QUrl.
    void Open(const QUrl &url) { Opened.append(url); }
};

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void posFrom_data();
    void posFrom();
    void copy_data();
    void copy();
    void getFullPath();
    void shellOpen();

    void successWritesBody_data();
    void successWritesBody();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void unwritableTargetFails();
    void eventsFlowDuringDownload();
    void bodyCap_data();
    void bodyCap();
    void checkTurnsBodyIntoFile();
    void deadline_data();
    void deadline();
    void fullDisk_data();
    void fullDisk();
};

void TestDownload::posFrom_data()
{
    // Positions count from 1, and 0 means not found. The result is counted from the beginning of
    // the text, wherever the search starts.
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("expected");

    QTest::newRow("blank after a picker entry's code")
        << " "
        << "USD United States Dollar" << 1 << true << 4;
    // The b at position 2 lies before the start and is passed over; the next one is at 5.
    QTest::newRow("search starts at the position") << "b"
                                                   << "abcabc" << 3 << true << 5;
    // The start position itself belongs to the search.
    QTest::newRow("found at the start position") << "b"
                                                 << "abcabc" << 5 << true << 5;
    QTest::newRow("case ignored on request") << "B"
                                             << "abc" << 1 << false << 2;
    QTest::newRow("case kept by default") << "B"
                                          << "abc" << 1 << true << 0;
    // The two letters differ only in case, but lie outside ASCII, so they don't match even with
    // case ignored.
    QTest::newRow("only ASCII letters fold")
        << QStringLiteral("Ä") << QStringLiteral("xä") << 1 << false << 0;
    QTest::newRow("absent after the start") << "a"
                                            << "abcabc" << 5 << true << 0;
    QTest::newRow("start past the end") << "c"
                                        << "abc" << 4 << true << 0;
    // A start of -3 is raised to 1 instead of making the search fail.
    QTest::newRow("start below 1 searches from 1") << "a"
                                                   << "abc" << -3 << true << 1;
    // Differs from QString::indexOf(), which finds an empty string at the start position.
    QTest::newRow("empty needle") << ""
                                  << "abc" << 1 << true << 0;
}

void TestDownload::posFrom()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(bool, caseSensitive);
    QFETCH(int, expected);
    QCOMPARE(PosFrom(needle, text, start, caseSensitive), expected);
}

void TestDownload::copy_data()
{
    // A count of -1 stands for CopyFrom.
    QTest::addColumn<QString>("text");
    // Counted from 1, as in posFrom_data().
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("code of a picker entry") << "USD United States Dollar" << 1 << 3 << "USD";
    // Only two characters are left from position 5, so a count of 10 gives those two.
    QTest::newRow("fewer at the end") << "abcdef" << 5 << 10 << "ef";
    QTest::newRow("count 0") << "abcdef" << 2 << 0 << "";
    QTest::newRow("start past the end") << "abc" << 4 << 1 << "";
    // Raising the start to 1 doesn't use up any of the count: the result is "ab", not "a".
    QTest::newRow("start below 1 counts from 1") << "abcdef" << 0 << 2 << "ab";
    QTest::newRow("rest from a position") << "abcabc" << 3 << -1 << "cabc";
    QTest::newRow("rest from the last character") << "abc" << 3 << -1 << "c";
    QTest::newRow("rest from past the end") << "abc" << 4 << -1 << "";
    QTest::newRow("rest from 0 is everything") << "abc" << 0 << -1 << "abc";
}

void TestDownload::copy()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, expected);
    // A negative count never reaches CopyCount(); it only selects the other function.
    QCOMPARE(count < 0 ? CopyFrom(text, start) : CopyCount(text, start, count), expected);
}

void TestDownload::getFullPath()
{
    QTemporaryDir folder;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Read back from the system, which may spell the temporary folder differently, for example
    // with symbolic links resolved.
    const QString current = QDir::currentPath();
    const QString relative = GetFullPath(QStringLiteral("rates.dat"));
    // No folder "sub" exists, so the two dots have to be resolved in the text alone.
    const QString dotted = GetFullPath(QStringLiteral("sub/../rates.dat"));
    const QString absolute = GetFullPath(QStringLiteral("/opt/x/rates.dat"));
    // Restored before the comparisons, because a failing one leaves the method at once, and the
    // later cases would then start in a removed folder.
    QDir::setCurrent(saved);

    QCOMPARE(relative, current + QStringLiteral("/rates.dat"));
    QCOMPARE(dotted, current + QStringLiteral("/rates.dat"));
    QCOMPARE(absolute, QStringLiteral("/opt/x/rates.dat"));
}

void TestDownload::shellOpen()
{
    TUrlRecorder recorder;
    // While the handler is set, http addresses go to the recorder and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "Open");
    const bool opened = ShellOpen(QStringLiteral("http://www.example.com"));
    const bool openedEmpty = ShellOpen(QString());
    // The recorder is a local object, so the handler is taken away before a failing check can
    // leave the method and destroy it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QVERIFY(opened);
    QVERIFY(!openedEmpty);
    // One entry only: the empty address was refused without being handed on.
    QCOMPARE(recorder.Opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
}

void TestDownload::successWritesBody_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("oldContents"); // empty: no file before

    QTest::newRow("new file") << "/rates" << QByteArray();
    QTest::newRow("replaces an old file") << "/rates" << QByteArray("JPY=160\r\n");
    // The body found behind the redirect is what must be stored, under the name asked for.
    QTest::newRow("follows a redirect") << "/redirect" << QByteArray("JPY=160\r\n");
}

void TestDownload::successWritesBody()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, oldContents);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    if (!oldContents.isEmpty())
        folder.WriteRates(oldContents);

    QVERIFY(DownloadFile(server.Url() + path, folder.RateFile(), QuickOptions()));

    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    // The target is the only entry, so a successful download leaves no temporary file either.
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestDownload::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("path");    // empty: a port nobody listens on
    QTest::addColumn<bool>("checkRates"); // taken as a rate body

    // With an empty path the test asks a closed port instead of the running server.
    QTest::newRow("connection refused") << QString() << false;
    QTest::newRow("404") << "/missing" << false;
    QTest::newRow("500 with a page") << "/error" << false;
    QTest::newRow("body shorter than announced") << "/truncated" << false;
    QTest::newRow("no answer") << "/stall" << false;
    QTest::newRow("falls silent midway") << "/stall-midway" << false;
    QTest::newRow("endless redirects") << "/redirect-loop" << false;
    QTest::newRow("page instead of rates") << "/portal" << true;
    // The endless body comes twice, with the rate file's rules and with the default ones, so a
    // download has to end under both.
    QTest::newRow("endless rate body") << "/endless" << true;
    QTest::newRow("endless body of any kind") << "/endless" << false;
}

void TestDownload::failureKeepsOldFile()
{
    QFETCH(QString, path);
    QFETCH(bool, checkRates);
    // Two complete lines, so that a file emptied, cut short or partly overwritten differs from it.
    const QByteArray old = "JPY=160\r\nUSD=1.05\r\n";
    TProgramFolder folder;
    folder.WriteRates(old);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    const QString url = path.isEmpty()
                            ? QStringLiteral("http://127.0.0.1:%1/rates").arg(ClosedLoopbackPort())
                            : server.Url() + path;
    TDownloadOptions options = QuickOptions();
    if (checkRates)
        options.Body = RateFileBody();

    // The clock covers the download alone, not the server's start.
    QElapsedTimer clock;
    clock.start();
    const bool fetched = DownloadFile(url, folder.RateFile(), options);

    QVERIFY(!fetched);
    // Five seconds leave ample room above the time-outs of 1 s and 500 ms, so a slow machine
    // doesn't fail the test, but a hanging download does.
    QVERIFY2(clock.elapsed() < 5000, "a failing download must give up within seconds");
    QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestDownload::unwritableTargetFails()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    // The target's folder is missing, and the listing below shows that the download doesn't create
    // it.
    const QString target = folder.FilePath(QStringLiteral("no-such-folder/rates.dat"));

    QVERIFY(!DownloadFile(server.Url() + QStringLiteral("/rates"), target, QuickOptions()));
    QVERIFY(FolderEntries(folder.Path()).isEmpty());
}

void TestDownload::eventsFlowDuringDownload()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    // The timer can fire only while events are processed, so the count shows that DownloadFile()
    // keeps the event loop running as it waits.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();

    // The server holds the answer back for half a second.
    const bool fetched =
        DownloadFile(server.Url() + QStringLiteral("/slow"), folder.RateFile(), QuickOptions());
    timer.stop();

    QVERIFY(fetched);
    // Half a second has room for about 50 ticks of 10 ms. Asking for three keeps the test steady
    // on a busy machine.
    QVERIFY2(ticks >= 3, qPrintable(QStringLiteral("the timer fired %1 times").arg(ticks)));
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
}

void TestDownload::bodyCap_data()
{
    QTest::addColumn<int>("size");
    // Without an announced length, the excess can be noticed only by counting the bytes as they
    // arrive.
    QTest::addColumn<bool>("chunked"); // no length announced
    QTest::addColumn<bool>("fetched");
    QTest::newRow("at the cap") << 1000 << false << true;
    QTest::newRow("one byte over, announced") << 1001 << false << false;
    QTest::newRow("at the cap, unannounced") << 1000 << true << true;
    QTest::newRow("one byte over, unannounced") << 1001 << true << false;
}

// A body over its cap fails while it comes, and nothing of it is kept.
void TestDownload::bodyCap()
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
    TDownloadOptions options = QuickOptions();
    // The cap is inclusive: 1000 bytes pass and 1001 fail.
    options.Body.MaxSize = 1000;

    QByteArray kept;
    // An empty target name keeps the body in memory, so the cap is tested first without a file and
    // then, below, with one.
    const int result =
        RunDownload(server.Url() + QStringLiteral("/body"), QString(), options, &kept);
    QCOMPARE(result == FetchSucceeded, fetched);
    // A refused body is not handed over in part: kept stays empty.
    QCOMPARE(kept, fetched ? body : QByteArray());
    QCOMPARE(DownloadFile(server.Url() + QStringLiteral("/body"), folder.RateFile(), options),
             fetched);
    QCOMPARE(ReadWholeFile(folder.RateFile()), fetched ? body : QByteArray("old"));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

// What the body's check makes of the body is what the file gets.
void TestDownload::checkTurnsBodyIntoFile()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    TDownloadOptions options = QuickOptions();
    // The check gets the body by reference and may rewrite it; returning true accepts it. Lower
    // case makes the rewritten body easy to tell from the one served.
    options.Body.Check = [](QByteArray &body) {
        body = body.toLower();
        return true;
    };
    QVERIFY(DownloadFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options));
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody.toLower());
}

void TestDownload::deadline_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeLeft"); // milliseconds until the deadline
    // Tells a download that was begun and cut off from one that was never started.
    QTest::addColumn<int>("expectedRequests");
    QTest::newRow("no answer") << "/stall" << 700 << 1;
    QTest::newRow("one byte every 200 ms") << "/trickle" << 700 << 1;
    // With no time left the server must not be asked at all, although this route would answer.
    QTest::newRow("deadline already passed") << "/rates" << 0 << 0;
}

// However the data comes, a download is over by its deadline, and it failed
// for lack of an answer.
void TestDownload::deadline()
{
    QFETCH(QString, path);
    QFETCH(int, timeLeft);
    QFETCH(int, expectedRequests);
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    TDownloadOptions options = QuickOptions();
    // The trickle sends a byte every 200 ms, so silence never lasts long enough to end it.
    options.StallTimeout = 10s; // only the deadline can end the trickle
    // A point in time, not a duration, so it is worked out only now: starting the server uses up
    // none of the 700 ms.
    options.Deadline = TDownloadOptions::TClock::now() + std::chrono::milliseconds(timeLeft);

    const int result = RunDownload(server.Url() + path, folder.RateFile(), options);

    QVERIFY2(IsNoAnswer(result), qPrintable(QString::number(result)));
    QCOMPARE(server.RequestCount(), expectedRequests);
    QCOMPARE(ReadWholeFile(folder.RateFile()), QByteArray("JPY=160\r\n"));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestDownload::fullDisk_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("36-byte rates on a full disk") << qint64(0) << QByteArray(36, '1');
    // Cut at the free space, the file would end in the middle of a rate.
    QByteArray rates;
    // Each line has 14 bytes, such as "C1000=170.12" with its line end, so the loop stops after
    // 864 lines at 12096 bytes. The 8192 free bytes hold 585 whole lines and two bytes of the
    // next.
    for (int i = 0; rates.size() < 12083; ++i)
        rates += "C" + QByteArray::number(1000 + i) + "=170.12\r\n";
    QTest::newRow("11.8 KiB of rates with 8 KiB free") << qint64(8192) << rates;
}

// A disk that takes only part of the body: the download fails, the old file
// stays byte for byte and no temporary file is left.
void TestDownload::fullDisk()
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
        // The block closes the file, so the old rates are really on the disk before the filler
        // takes the rest.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    QVERIFY(disk.FillLeaving(freeBytes));
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/body", body, false);
    server.Start();

    // The new body has to fail without costing the old one, so the old file can't be given up to
    // make room.
    QVERIFY(!DownloadFile(server.Url() + QStringLiteral("/body"), target, QuickOptions()));

    QCOMPARE(ReadWholeFile(target), old);
    // The filler belongs to the test; anything besides it and the old file would be a leftover of
    // the download.
    QCOMPARE(FolderEntries(disk.Path()),
             (QStringList{QStringLiteral("filler"), QStringLiteral("rates.dat")}));
}

// shellOpen() uses QDesktopServices, which belongs to Qt's GUI module, so a plain QCoreApplication
// would not do here.
QTEST_MAIN(TestDownload)
#include "test_download.moc"
