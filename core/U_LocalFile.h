#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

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

// Replaces the file with the bytes, so that it is either the old file or the
// whole new one, even after a crash: checked writes to a temporary file
// beside it, synced, renamed over it (over what a link leads to), the folder
// synced. New files follow the umask, a replaced one keeps its mode. False
// when any step fails or MayReplaceFile refuses; the target is then as it
// was (docs/online.md).
bool ReplaceFileContents(const QString &fileName, const QByteArray &bytes);

// A temporary file that needs a name is called after its target, this, and
// six letters or digits: "rates.dat.vallumo-tmp-HTTGml".
inline constexpr char TemporaryInfix[] = ".vallumo-tmp-";

// Younger leftovers may be another instance's write under way.
inline constexpr std::chrono::minutes LeftoverAge{5};

// Removes the temporary files that killed writes to the target left beside
// it: regular files of the user's own, of the name above, older than
// LeftoverAge. A file of any other name stays.
void RemoveLeftoverTemporaries(const QString &target);
