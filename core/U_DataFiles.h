#pragma once

#include <QString>

#include <functional>

// Where one of the two fetched files (the rate file, the banner file) is read
// and written.
//
// A program in a folder that its user may write to keeps the file beside its
// executable, and nothing below changes that. An installed program's folder
// belongs to the system, so a fetch there would fail every time and the
// starter rates would never be replaced: its fetches go into the edition's
// per-user data folder instead, and its reads take the copy there once one
// exists, the copy beside the executable (the starter file) until then.
struct TDataFile
{
    QString Read;  // reading, the age check, the update label, the banner drawing
    QString Write; // where a fetch stores the file

    // Creates the folder that Write lies in when it is missing (the per-user
    // folder is made on demand); false when it cannot be made.
    bool MakeWriteFolder() const;
};

// A test of whether files may be created and replaced in a folder.
using TFolderCheck = std::function<bool(const QString &folder)>;

// The places of the file whose path beside the executable is besideProgram.
// writable tells whether a folder may be written to; empty: FolderWritable.
// (Root may write into any folder, whatever its permissions say, so a test
// run as root gives its own.)
TDataFile ResolveDataFile(const QString &besideProgram, const TFolderCheck &writable = {});

// The edition's per-user data folder: the edition's StoreFolder below the
// user's data folder ($XDG_DATA_HOME, ~/.local/share); not created here.
// Empty when the system names none.
QString UserDataFolder();

// The store used to be named after the edition's title ("Orvel Currency
// Calculator"). When that folder holds the fetched files and the store holds
// neither, they are moved into the store, keeping their times; a file that
// cannot be moved stays where it was. Run once at start-up.
void MoveOldUserStore();

// Whether the user may create and replace files in the folder: the user's
// own right to write (access(2) on Unix), not the mode bits.
bool FolderWritable(const QString &folder);
