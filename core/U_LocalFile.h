#pragma once

#include <QByteArray>
#include <QString>

// The program's own files (the rate file, the banner file) are regular files.
// A pipe, a device or a socket under such a name is no file: reading it could
// block for ever or never end, and replacing it would put a file where the
// system keeps something else.

// True when the path names a regular file, directly or through symbolic
// links.
bool IsRegularFile(const QString &path);

// True when a fetched file may be written at the path: nothing is there (not
// even a link that leads nowhere), or a regular file that is writable or
// cannot be read (an unreadable file is of no use to anyone, and only the
// folder's permission decides whether it may be replaced). Anything else
// (a folder, a special file, a link to one) is replaced by nothing.
bool MayReplaceFile(const QString &path);

// Reads a regular file whole. The file is opened without waiting (a special
// file put in its place after a look is refused, not waited for) and checked
// again once open. Raises the "Cannot open file" error when it cannot be
// opened or is no regular file, and tooLarge with %1 the file's size and %2
// maxSize when it holds more than maxSize bytes.
QByteArray ReadRegularFile(const QString &path, qint64 maxSize, const QString &tooLarge);
