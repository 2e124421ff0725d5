/*
 * Settles for each kept file where it is read, where a fetch stores it and whether it is due for a
 * new fetch. ResolveDataPaths builds the paths beside the executable and passes each through
 * ResolveDataFile, which turns to the per-user folder when the program's own cannot be written to.
 * The resulting pairs are plain values that do not follow the disk, so Current looks again after a
 * fetch. MoveOldUserStore belongs before the resolving, because Read is chosen by whether the
 * per-user copy exists at that moment.
 */
#include "core/U_DataFiles.h"

#include "core/U_RateHistory.h"
#include "core/U_WorldRates.h"

#include "core/Edition.h"
#include "core/U_Rates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool TDataFile::MakeWriteFolder() const
{
    const QString folder = QFileInfo(Write).absolutePath();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

QString TDataFile::Current() const
{
    return Read == Write || !QFileInfo(Write).isFile() ? Read : Write;
}

TDataFile ResolveDataFile(const QString &besideProgram, const TFolderCheck &writable)
{
    const QFileInfo beside(besideProgram);
    const QString folder = beside.absolutePath();
    // An empty std::function tests as false; calling it would throw std::bad_function_call.
    if (writable ? writable(folder) : FolderWritable(folder))
        return {besideProgram, besideProgram};
    const QString store = UserDataFolder();
    if (store.isEmpty())
        return {besideProgram, besideProgram};
    // The file name is kept, so "rates.dat" beside the program becomes "rates.dat" in the store,
    // and two kept files must not share a name.
    const QString own = QDir(store).filePath(beside.fileName());
    return {QFileInfo(own).isFile() ? own : besideProgram, own};
}

QString UserDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || Edition().StoreFolder.isEmpty())
        return QString();
    return QDir(data).filePath(Edition().StoreFolder);
}

void MoveOldUserStore()
{
    const QString store = UserDataFolder();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (store.isEmpty() || Edition().ApplicationTitle.isEmpty())
        return;
    const QDir old(QDir(data).filePath(Edition().ApplicationTitle));
    // The rate file and the banner file (named after the executable, Vallumo).
    const QStringList names = {QStringLiteral("rates.dat"), QStringLiteral("Vallumo.dat")};
    bool found = false;
    for (const QString &name : names) {
        // One of the names in the store is enough to stop before anything moves; a folder of that
        // name counts too.
        if (QFileInfo::exists(QDir(store).filePath(name)))
            return;
        found = found || QFileInfo(old.filePath(name)).isFile();
    }
    // The store is created only once there is something to move into it.
    if (!found || !QDir().mkpath(store))
        return;
    for (const QString &name : names) {
        const QString from = old.filePath(name);
        const QString to = QDir(store).filePath(name);
        if (!QFileInfo(from).isFile())
            continue;
        // Taken before the rename, since nothing is left at the old path afterwards. The age check
        // goes by this time: a copy stamped with the present would pass as just fetched and put
        // off the next refresh.
        const QDateTime time = QFileInfo(from).lastModified();
        // A rename keeps the time; a copy to another file system does not.
        if (QFile::rename(from, to) && QFileInfo(to).lastModified() != time) {
            QFile moved(to);
            if (moved.open(QIODevice::ReadWrite))
                moved.setFileTime(time, QFileDevice::FileModificationTime);
        }
    }
    // Only when nothing else is left in it.
    QDir(data).rmdir(Edition().ApplicationTitle);
}

bool FolderWritable(const QString &folder)
{
    return QFileInfo(folder).isWritable();
}

const TDataFile &TDataPaths::File(TDataKind kind) const
{
    switch (kind) {
    // Leaves the switch for the return at the end, which also gives a value outside the
    // enumerators a valid reference.
    case TDataKind::Rates: break;
    case TDataKind::Banner: return Banner;
    case TDataKind::WorldRates: return WorldRates;
    case TDataKind::History: return History;
    }
    return Rates;
}

QString GetBannerFileName(const QString &executablePath)
{
    if (executablePath.isEmpty())
        return QStringLiteral(".dat");
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(executablePath)));
    const QString suffix = info.suffix();
    const QString full = info.absoluteFilePath();
    if (suffix.isEmpty())
        return full + QStringLiteral(".dat");
    // The dot stays: "/opt/Vallumo.exe" has 16 characters, the first 13 are "/opt/Vallumo.", and
    // "dat" follows.
    return full.left(full.size() - suffix.size()) + QStringLiteral("dat");
}

TDataPaths ResolveDataPaths(const QString &executablePath, const TFolderCheck &writable)
{
    const QString folder = QFileInfo(executablePath).absolutePath();
    // The order must match the constructor's parameters; all four have the same type, so the
    // compiler would not notice a swap.
    return {ResolveDataFile(RateFilePath(folder), writable),
            ResolveDataFile(GetBannerFileName(executablePath), writable),
            ResolveDataFile(WorldRatesFilePath(folder), writable),
            ResolveDataFile(RateHistoryFilePath(folder), writable)};
}

bool RatesNeedRefresh(const QString &rateFile, TInstant now)
{
    return FileNeedsRefresh(rateFile, now);
}

bool BannerNeedsUpdate(const QString &path, TInstant now)
{
    return FileNeedsRefresh(path, now);
}

bool HistoryNeedsRefresh(const QString &path, TInstant now)
{
    return FileNeedsRefresh(path, now);
}

bool OnlineRefreshDue(const TDataPaths &paths, TInstant now, bool worldRates, bool history)
{
    // The flags stand before the file tests, so a source that is off costs no look at the disk.
    return RatesNeedRefresh(paths.Rates.Read, now) || BannerNeedsUpdate(paths.Banner.Read, now)
           || (worldRates && WorldRatesNeedRefresh(paths.WorldRates.Read, now))
           || (history && HistoryNeedsRefresh(paths.History.Read, now));
}
