#include "core/U_LocalFile.h"

#include "core/U_Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>

bool IsRegularFile(const QString &path)
{
    // isFile() is true for a regular file only (on Unix, after every link);
    // a pipe, a device or a socket is none.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool MayReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return !info.isSymLink(); // a link that leads nowhere stays as it is
    return info.isFile() && (info.isWritable() || !info.isReadable());
}

bool OpenRegularFile(const QString &path, QFile &file)
{
    file.close();
    file.setFileName(path);
    if (!IsRegularFile(path))
        return false;
#ifdef Q_OS_UNIX
    // O_NONBLOCK: opening a pipe swapped in since the look above waits for
    // a writer otherwise; a regular file reads as it would without it.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status
    {
    };
    if (handle < 0 || ::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (handle >= 0)
            ::close(handle);
        return false;
    }
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    return true;
#else
    return file.open(QIODevice::ReadOnly);
#endif
}

QByteArray ReadRegularFile(const QString &path, qint64 maxSize, const QString &tooLarge)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        RaiseCannotOpenFile(file);
    const qint64 size = file.size();
    if (size > maxSize)
        throw TError(tooLarge.arg(size).arg(maxSize));
    // A file that grows while it is read is still read only up to the cap.
    QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize)
        throw TError(tooLarge.arg(bytes.size()).arg(maxSize));
    return bytes;
}

namespace {

// Syncs a written file's data to the disk.
bool SyncToDisk(QFileDevice &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

std::filesystem::path NativePath(const QString &name)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(name).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

constexpr int TemporaryLetterCount = 6;
constexpr char TemporaryLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsTemporaryLetter(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

#ifdef Q_OS_UNIX

QString TemporaryName(const QString &target)
{
    QString name = target + QLatin1String(TemporaryInfix);
    for (int i = 0; i < TemporaryLetterCount; ++i)
        name += QLatin1Char(TemporaryLetters[QRandomGenerator::global()->bounded(
            int(sizeof TemporaryLetters - 1))]);
    return name;
}

// Syncs the folder that holds the path, so that a rename in it survives a
// crash. Some file systems cannot sync a folder; the rename has happened
// all the same.
void SyncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

// A new file for the target's bytes, open for writing, with the mode that
// the system gives any new file (0666 less the umask, or the folder's
// default ACL): the kernel applies them at creation. Unnamed where the file
// system can (a write killed before it is whole then leaves nothing behind);
// named by TemporaryName otherwise. False when none can be made.
bool CreateFileBeside(const QString &target, bool unnamed, QFile &file, QString &name)
{
    int handle = -1;
    if (unnamed) {
#ifdef O_TMPFILE
        handle = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                        O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
        if (handle < 0)
            return false;
    } else {
        for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
            name = TemporaryName(target);
            handle = ::open(QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (handle < 0 && errno != EEXIST)
                break;
        }
        if (handle < 0) {
            name.clear();
            return false;
        }
    }
    if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
        name.clear();
        return false;
    }
    return true;
}

// Gives a whole unnamed file a name of the temporary pattern, to rename it
// from: rename cannot take an open file. Empty when the system has no way
// (no /proc).
QString NameUnnamedFile(const QFile &file, const QString &target)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.handle());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                     AT_SYMLINK_FOLLOW)
            == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

enum class TWrite { Replaced, Failed, NoUnnamedFile };

TWrite WriteAndRename(const QString &target, const QByteArray &bytes, bool unnamed)
{
    QFile file;
    QString temporary;
    if (!CreateFileBeside(target, unnamed, file, temporary))
        return unnamed ? TWrite::NoUnnamedFile : TWrite::Failed;
    auto removeTemporary = qScopeGuard([&temporary] {
        if (!temporary.isEmpty())
            ::unlink(QFile::encodeName(temporary).constData());
    });
    // An old file keeps its mode; one nobody may read was of no use, and
    // its successor gets the mode of a new file, as it has now.
    struct stat old
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && (old.st_mode & S_IRUSR)
        && ::fchmod(file.handle(), old.st_mode & 0777) != 0)
        return TWrite::Failed;
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return TWrite::Failed;
        written += n;
    }
    // A file renamed into place before its data reached the disk can come
    // back empty after a crash.
    if (!file.flush() || !SyncToDisk(file))
        return TWrite::Failed;
    if (unnamed) {
        temporary = NameUnnamedFile(file, target);
        if (temporary.isEmpty())
            return TWrite::NoUnnamedFile;
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(NativePath(temporary), NativePath(target), error);
    if (error)
        return TWrite::Failed;
    removeTemporary.dismiss();
    // The rename itself is an entry of the folder, on the disk only once
    // the folder is synced.
    SyncFolderOf(target);
    return TWrite::Replaced;
}

#endif

} // namespace

QByteArrayView NextKeptLine(const QByteArray &text, qsizetype &start)
{
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
        end = text.size();
    QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
    start = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool ReplaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    if (!MayReplaceFile(fileName))
        return false;
    // A link to the file stays a link: the file it leads to is replaced.
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
#ifdef Q_OS_UNIX
    const TWrite write = WriteAndRename(target, bytes, true);
    if (write == TWrite::NoUnnamedFile)
        return WriteAndRename(target, bytes, false) == TWrite::Replaced;
    return write == TWrite::Replaced;
#else
    QTemporaryFile file(target + QLatin1String(TemporaryInfix) + QStringLiteral("XXXXXX"));
    if (!file.open())
        return false;
    const QString temporary = file.fileName();
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    if (!file.flush() || !SyncToDisk(file))
        return false;
    file.close();
    std::error_code error;
    std::filesystem::rename(NativePath(temporary), NativePath(target), error);
    if (error)
        return false;
    file.setAutoRemove(false);
    return true;
#endif
}

void RemoveLeftoverTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1String(TemporaryInfix);
    const QDir folder = info.absoluteDir();
    const QDateTime before =
        QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(LeftoverAge).count());
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (name.size() != prefix.size() + TemporaryLetterCount || !name.startsWith(prefix)
            || !std::all_of(name.begin() + prefix.size(), name.end(), IsTemporaryLetter))
            continue;
        const QString path = folder.filePath(name);
#ifdef Q_OS_UNIX
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid() || status.st_mtime >= before.toSecsSinceEpoch())
            continue;
        ::unlink(QFile::encodeName(path).constData());
#else
        const QFileInfo leftover(path);
        if (leftover.isFile() && !leftover.isSymLink() && leftover.lastModified() < before)
            QFile::remove(path);
#endif
    }
}
