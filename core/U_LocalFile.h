#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>

class QFile;

// The program's own files are regular files: a pipe or a device under such a
// name could block a read for ever, and is no file of ours to replace.

// True when the path names a regular file, directly or through links.
bool IsRegularFile(const QString &path);

// True when a fetched file may be written at the path: nothing is there (not
// even a dangling link), or a regular file that is writable or unreadable
// (of no use, so the folder decides). Never a folder or special file.
bool MayReplaceFile(const QString &path);

// Opens a kept file for reading, through QFile, only when it is a regular
// file (after any links), the one way every reader of a kept file opens it.
// Anything else under the name is no file of ours and counts as none: a
// named pipe (whose open waits for a writer, for ever), a device, a folder
// or a socket, directly or through links. Its type is looked at before the
// open, so that a device is never opened, and again on the open handle
// (opened without waiting), so that one swapped in between is refused too.
// False, and the file closed, when it cannot be opened or is no regular file.
bool OpenRegularFile(const QString &path, QFile &file);

// Reads a regular file whole, opened by OpenRegularFile. Raises "Cannot open
// file" when it cannot be opened or is no regular file, tooLarge (%1 its
// size, %2 maxSize) when too large.
QByteArray ReadRegularFile(const QString &path, qint64 maxSize, const QString &tooLarge);

// The line of a kept text from start up to its LF, a CR before the LF
// dropped; start moves past it. Only CR LF or LF end a line: the kept texts
// are the program's own.
QByteArrayView NextKeptLine(const QByteArray &text, qsizetype &start);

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
