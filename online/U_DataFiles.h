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

// The places of the file whose path beside the executable is besideProgram.
TDataFile ResolveDataFile(const QString &besideProgram);

// The edition's per-user data folder: the edition's StoreFolder below the
// user's data folder ($XDG_DATA_HOME, ~/.local/share); not created here.
// Empty when the system names none.
QString UserDataFolder();

// The store used to be named after the edition's title ("Orvel Currency
// Calculator"). When that folder holds the fetched files and the store holds
// neither, they are moved into the store, keeping their times; a file that
// cannot be moved stays where it was. Run once at start-up.
void MoveOldUserStore();

// Whether the user may create and replace files in the folder.
bool FolderWritable(const QString &folder);

// Replaces the check that FolderWritable makes; an empty check restores the
// system's own. For tests: root may write into any folder, whatever its
// permissions say.
using TFolderCheck = std::function<bool(const QString &folder)>;
void SetFolderWritableCheck(TFolderCheck check);
