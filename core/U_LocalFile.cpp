#include "core/U_LocalFile.h"

#include "core/U_Errors.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

QByteArray ReadRegularFile(const QString &path, qint64 maxSize, const QString &tooLarge)
{
    QFile file(path);
#ifdef Q_OS_UNIX
    // O_NONBLOCK: opening a pipe waits for a writer otherwise.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status
    {
    };
    if (handle < 0 || ::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (handle >= 0)
            ::close(handle);
        RaiseCannotOpenFile(file);
    }
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        RaiseCannotOpenFile(file);
    }
#else
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        RaiseCannotOpenFile(file);
#endif
    const qint64 size = file.size();
    if (size > maxSize)
        throw TError(tooLarge.arg(size).arg(maxSize));
    // A file that grows while it is read is still read only up to the cap.
    QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize)
        throw TError(tooLarge.arg(bytes.size()).arg(maxSize));
    return bytes;
}
