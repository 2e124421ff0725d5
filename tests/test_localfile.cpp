// The program's own files are regular files: what is read, what is replaced,
// and what neither.
#include "TestHeldWrite.h"
#include "TestPipeWatch.h"
#include "TestSupport.h"

#include "core/TConverter.h"
#include "core/U_DataFiles.h"
#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"
#include "online/U_HttpFetch.h"
#include "online/U_banner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

const QByteArray OldRates = "JPY=160\r\n";

// The message of the error a call raises, or "" when it raises none.
template <class F> QString ErrorOf(F &&call)
{
    try {
        call();
    } catch (const TError &e) {
        return e.Message();
    }
    return QString();
}

// What stands at the name: "file" (a rate file), "fifo", "socket",
// "directory", "link to file", "link to device" (/dev/zero), "link to null
// device", "link to fifo", "link to directory", "link to nothing".
void MakeAt(const QString &path, const QString &kind, const QString &spare)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("file") || kind == QLatin1String("link to file")) {
        const QString file = kind == QLatin1String("file") ? path : spare;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(OldRates) == OldRates.size());
        if (kind == QLatin1String("link to file"))
            QVERIFY(QFile::link(spare, path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("socket")) {
        const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(handle);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("link to directory")) {
        QVERIFY(QDir().mkdir(spare) && QFile::link(spare, path));
    } else if (kind == QLatin1String("link to device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("link to null device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(spare).constData(), 0644), 0);
        QVERIFY(QFile::link(spare, path));
    } else if (kind == QLatin1String("link to nothing")) {
        QVERIFY(QFile::link(spare, path));
    } else {
        QFAIL("unknown kind");
    }
}

// The file type at the name itself, links not followed.
mode_t TypeAt(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Sets the file's (or the link's own) last-write time that many minutes back.
void AgeBy(const QString &path, int minutes)
{
    timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - minutes * 60;
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
             0);
}

// The files of the temporary pattern of writes to rates.dat in the folder.
QStringList RateTemporaries(const QString &folder)
{
    const QString prefix = QStringLiteral("rates.dat") + QLatin1String(TemporaryInfix);
    QStringList found;
    for (const QString &name : FolderEntries(folder))
        if (name.startsWith(prefix) && name.size() == prefix.size() + 6
            && QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$"))
                   .match(name.mid(prefix.size()))
                   .hasMatch()
            && !QFileInfo(QDir(folder).filePath(name)).isSymLink())
            found << name;
    return found;
}

} // namespace

class TestLocalFile : public QObject
{
    Q_OBJECT

private slots:
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("regular");
        QTest::newRow("rate file") << "file" << true;
        QTest::newRow("link to a rate file") << "link to file" << true;
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("link to a device") << "link to device" << false;
        QTest::newRow("link to a named pipe") << "link to fifo" << false;
        QTest::newRow("link that leads nowhere") << "link to nothing" << false;
    }
    // A special file is neither read (which could block or never end) nor
    // replaced; a link to a regular file is followed for both.
    void onlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, regular);
        TProgramFolder folder;
        const QString path = folder.RateFile();
        const QString spare = folder.FilePath(QStringLiteral("elsewhere"));
        MakeAt(path, kind, spare);
        const mode_t type = TypeAt(path);

        QCOMPARE(IsRegularFile(path), regular);
        QCOMPARE(MayReplaceFile(path), regular);
        QByteArray read;
        const QString error = ErrorOf(
            [&] { read = ReadRegularFile(path, RateFileMaxSize, QStringLiteral("%1 > %2")); });
        QCOMPARE(error.isEmpty(), regular);
        QCOMPARE(read, regular ? OldRates : QByteArray());

        QCOMPARE(ReplaceFileContents(path, "USD=2\r\n"), regular);
        QCOMPARE(TypeAt(path), type); // a link stays a link, a pipe a pipe
        if (regular)
            QCOMPARE(ReadWholeFile(path), QByteArray("USD=2\r\n"));
        QVERIFY(!FolderEntries(folder.Path()).join(u' ').contains(QLatin1String("rates.dat.")));
    }

    void keptFilesOfAnotherKindAreMissing_data()
    {
        QTest::addColumn<QString>("file"); // "rates", "world" (the UN table), "banner"
        QTest::addColumn<QString>("kind");
        for (const char *file : {"rates", "world", "banner"})
            for (const char *kind : {"fifo", "link to fifo", "directory", "link to directory",
                                     "link to null device", "link to device", "socket"})
                QTest::addRow("%s: %s", file, kind) << file << kind;
    }
    // A named pipe, a device, a folder or a socket under the name of a kept
    // file, or a link to one, reads at once as a missing file would: the
    // rate file raises that it cannot be opened, the UN table is empty (the
    // rate file's table stands alone), the banner is not drawn. Nothing
    // opens a pipe to wait for a writer (the watch lets such a wait go, and
    // the test fails rather than hangs).
    void keptFilesOfAnotherKindAreMissing()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        TProgramFolder folder;
        const QString rates = folder.RateFile();
        const QString world = WorldRatesFilePath(folder.Path());
        const QString banner = GetBannerFileName(folder.ExecutablePath());
        const QString path = file == u"rates" ? rates : file == u"world" ? world : banner;
        const QString spare = folder.FilePath(QStringLiteral("elsewhere"));
        if (file != u"rates")
            folder.WriteRates(OldRates);
        MakeAt(path, kind, spare);
        TPipeWatch watch(kind == u"link to fifo" ? spare : path);

        const QString error = ErrorOf([&] { ReadMergedRates(rates, world); });
        QCOMPARE(error.isEmpty(), file != u"rates");
        if (file == u"rates") {
            QVERIFY(!ErrorOf([&] { ReadRateFile(path); }).isEmpty());
            QVERIFY(!ErrorOf([&] {
                         ReadRegularFile(path, RateFileMaxSize, QStringLiteral("%1 > %2"));
                     }).isEmpty());
        } else {
            const TMergedRates merged = ReadMergedRates(rates, world);
            QCOMPARE(merged.Rates, ReadRateFile(rates));
            QVERIFY(merged.Origins.Lines.empty());
        }
        QVERIFY(ReadWorldRatesFile(world).Rates.empty());
        // The refresh's look at the kept table reads it too.
        (void)WorldRatesNeedRefresh(world, Now());
        QImage canvas(8, 8, QImage::Format_RGB32);
        bool drawn = true;
        QVERIFY(ErrorOf([&] { drawn = DrawBanner(canvas, banner); }).isEmpty());
        QVERIFY(!drawn);
        QVERIFY2(!watch.Stop(), "a reader waited for the pipe's writer");
    }

    void sizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << RateFileMaxSize << true;
        QTest::newRow("one byte over") << RateFileMaxSize + 1 << false;
    }
    void sizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        TProgramFolder folder;
        folder.WriteRates(QByteArray(size, '\n'));
        QByteArray bytes;
        const QString error = ErrorOf([&] {
            bytes = ReadRegularFile(folder.RateFile(), RateFileMaxSize,
                                    QStringLiteral("%1 bytes, at most %2"));
        });
        QCOMPARE(error,
                 read ? QString()
                      : QStringLiteral("%1 bytes, at most %2").arg(size).arg(RateFileMaxSize));
        QCOMPARE(bytes.size(), read ? size : 0);
    }

    // An old file that cannot be read is of no use: the folder decides
    // whether it may be replaced. One that can be read but not written is
    // kept as its owner made it.
    void unreadableFileIsReplaced()
    {
        if (::geteuid() == 0)
            QSKIP("root reads and writes any file");
        TProgramFolder folder;
        folder.WriteRates(OldRates);
        QVERIFY(QFile::setPermissions(folder.RateFile(), QFileDevice::Permissions()));
        QVERIFY(MayReplaceFile(folder.RateFile()));
        QVERIFY(ReplaceFileContents(folder.RateFile(), "USD=2\r\n"));
        QCOMPARE(ReadWholeFile(folder.RateFile()), QByteArray("USD=2\r\n"));

        QVERIFY(QFile::setPermissions(folder.RateFile(), QFileDevice::ReadOwner));
        QVERIFY(!MayReplaceFile(folder.RateFile()));
        QVERIFY(!ReplaceFileContents(folder.RateFile(), "GBP=3\r\n"));
        QCOMPARE(ReadWholeFile(folder.RateFile()), QByteArray("USD=2\r\n"));
    }

    void fileMode_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<int>("newMode");
        QTest::newRow("new file under umask 077") << 077 << -1 << 0600;
        QTest::newRow("new file under umask 022") << 022 << -1 << 0644;
        QTest::newRow("new file under umask 002") << 002 << -1 << 0664;
        QTest::newRow("old file keeps its mode under umask 077") << 077 << 0644 << 0644;
        QTest::newRow("old file kept for its owner under umask 022") << 022 << 0600 << 0600;
        QTest::newRow("old file kept for its group") << 077 << 0640 << 0640;
    }
    // A new file is made as the user's umask says, like any other file; a
    // replaced one keeps the mode it had.
    void fileMode()
    {
        QFETCH(int, umask);
        QFETCH(int, oldMode);
        QFETCH(int, newMode);
        TProgramFolder folder;
        const QString path = folder.RateFile();
        if (oldMode >= 0) {
            folder.WriteRates(OldRates);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        const mode_t saved = ::umask(mode_t(umask));
        const bool replaced = ReplaceFileContents(path, "USD=2\r\n");
        ::umask(saved);

        QVERIFY(replaced);
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), newMode);
        QCOMPARE(ReadWholeFile(path), QByteArray("USD=2\r\n"));
        QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
    }

    void killedWriteLeavesNothingAfterTheNextStart_data()
    {
        QTest::addColumn<int>("step"); // THeldStep
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<int>("leftovers"); // right after the kill
        QTest::newRow("killed while syncing an unnamed file") << int(THeldStep::Fsync) << true << 0;
        QTest::newRow("killed between naming the file and the rename")
            << int(THeldStep::Rename) << true << 1;
        QTest::newRow("no unnamed files: killed while syncing")
            << int(THeldStep::Fsync) << false << 1;
        QTest::newRow("no unnamed files: killed before the rename")
            << int(THeldStep::Rename) << false << 1;
    }
    // A write killed with SIGKILL half done leaves the old file whole. What
    // it left beside it stays while it may be a write under way, and the
    // first start after that removes it; files of other names stay.
    void killedWriteLeavesNothingAfterTheNextStart()
    {
        QFETCH(int, step);
        QFETCH(bool, unnamed);
        QFETCH(int, leftovers);
        TProgramFolder folder;
        folder.WriteRates(OldRates);
        const QStringList others = {
            QStringLiteral("notes.txt"),
            QStringLiteral("rates.dat.backup"),
            QStringLiteral("rates.dat.vallumo-tmp-12345"),
            QStringLiteral("rates.dat.vallumo-tmp-1234567"),
            QStringLiteral("rates.dat.vallumo-tmp-a.b-cd"),
        };
        for (const QString &name : others) {
            folder.WriteFile(name, "kept");
            AgeBy(folder.FilePath(name), 60);
        }
        // A link of the pattern is no leftover of a write.
        const QString link = folder.FilePath(QStringLiteral("rates.dat.vallumo-tmp-linked"));
        QVERIFY(QFile::link(folder.FilePath(QStringLiteral("notes.txt")), link));
        AgeBy(link, 60);
        const QStringList before = FolderEntries(folder.Path());

        int signal[2];
        QCOMPARE(::pipe2(signal, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(signal[0]);
            RefuseUnnamedFiles(!unnamed);
            HoldWritesAt(THeldStep(step), signal[1]);
            ReplaceFileContents(folder.RateFile(), QByteArray(1 << 20, '\n'));
            ::_exit(3); // never held
        }
        ::close(signal[1]);
        pollfd reached{signal[0], POLLIN, 0};
        const bool held = ::poll(&reached, 1, 10000) == 1 && (reached.revents & POLLIN);
        ::close(signal[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(held, "the write never reached the step");
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        QCOMPARE(ReadWholeFile(folder.RateFile()), OldRates);
        const QStringList left = RateTemporaries(folder.Path());
        QCOMPARE(left.size(), leftovers);
        RemoveLeftoverTemporaries(folder.RateFile());
        QCOMPARE(RateTemporaries(folder.Path()), left); // young: maybe a write under way
        for (const QString &name : left)
            AgeBy(folder.FilePath(name), std::chrono::minutes(LeftoverAge).count() + 1);
        RemoveLeftoverTemporaries(folder.RateFile());
        QCOMPARE(FolderEntries(folder.Path()), before);
        QCOMPARE(ReadWholeFile(folder.FilePath(QStringLiteral("notes.txt"))), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(TestLocalFile)
#include "test_localfile.moc"
