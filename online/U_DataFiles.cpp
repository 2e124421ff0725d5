#include "online/U_DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

TFolderCheck &FolderCheck()
{
    static TFolderCheck check;
    return check;
}

} // namespace

bool TDataFile::MakeWriteFolder() const
{
    const QString folder = QFileInfo(Write).absolutePath();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

TDataFile ResolveDataFile(const QString &besideProgram)
{
    const QFileInfo beside(besideProgram);
    if (FolderWritable(beside.absolutePath()))
        return {besideProgram, besideProgram};
    const QString store = UserDataFolder();
    if (store.isEmpty())
        return {besideProgram, besideProgram};
    const QString own = QDir(store).filePath(beside.fileName());
    return {QFileInfo(own).isFile() ? own : besideProgram, own};
}

QString UserDataFolder()
{
    // Without a name the location would be the shared data folder itself.
    if (QCoreApplication::applicationName().isEmpty())
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool FolderWritable(const QString &folder)
{
    if (const TFolderCheck &check = FolderCheck())
        return check(folder);
    // The user's own right to write (access(2) on Unix), not the mode bits.
    return QFileInfo(folder).isWritable();
}

void SetFolderWritableCheck(TFolderCheck check)
{
    FolderCheck() = std::move(check);
}
