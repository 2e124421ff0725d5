#pragma once

#include "core/U_DateTime.h"

#include <QString>

#include <functional>
#include <utility>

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

    // Where the file is read now: Write once a fetch has put a regular file
    // there, Read until then.
    QString Current() const;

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

// The kinds of file the refresh keeps; what it announces when one arrives.
enum class TDataKind { Rates, Banner, WorldRates, History };

// The places of every kept file, resolved once at start-up and handed to
// the window and the refresh alike. A new kind of kept file is one more
// member here and one more case in File.
struct TDataPaths
{
    // Not an aggregate: a list of loose paths must not fill its members.
    TDataPaths() = default;
    TDataPaths(TDataFile rates, TDataFile banner, TDataFile worldRates = {},
               TDataFile history = {})
        : Rates(std::move(rates)), Banner(std::move(banner)), WorldRates(std::move(worldRates)),
          History(std::move(history))
    {
    }

    TDataFile Rates;
    TDataFile Banner;
    TDataFile WorldRates; // the UN's operational rates
    TDataFile History;    // the central bank's history of its rates

    const TDataFile &File(TDataKind kind) const;
};

// The executable's full path with its extension replaced by ".dat" (".dat"
// appended when it has none).
QString GetBannerFileName(const QString &executablePath);

// Every kept file's places for the program at executablePath.
TDataPaths ResolveDataPaths(const QString &executablePath, const TFolderCheck &writable = {});

// When a kept file is due: FileNeedsRefresh of where it is read. The rate
// file and the banner share the rule.
bool RatesNeedRefresh(const QString &rateFile, TInstant now);
bool BannerNeedsUpdate(const QString &path, TInstant now);

// When the kept history is due: FileNeedsRefresh of where it is read.
bool HistoryNeedsRefresh(const QString &path, TInstant now);

// True when a start at now will fetch something: some kept file is due (the
// UN table and the history only when their sources are on).
bool OnlineRefreshDue(const TDataPaths &paths, TInstant now, bool worldRates = false,
                      bool history = false);
