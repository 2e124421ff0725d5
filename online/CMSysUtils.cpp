#include "online/CMSysUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Provisional: no network yet; every download fails at once.
TDownload::TDownload(const QString &url, const QString &fileName)
    : FUrl(url), FFileName(fileName)
{
    FThread = std::thread([this] { Execute(); });
}

TDownload::~TDownload()
{
    if (FThread.joinable())
        FThread.join();
}

void TDownload::Execute()
{
    FReturnValue = -1;
    Terminate();
}

bool DownloadFile(const QString &url, const QString &fileName)
{
    TDownload download(url, fileName);
    while (!download.Terminated())
        std::this_thread::yield();
    return download.ReturnValue() == 0;
}

bool ShellOpen(const QString &document, const QString &, int)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(document));
}

QString GetFullPath(const QString &name)
{
    return QFileInfo(name).absoluteFilePath();
}

QString CopyCount(const QString &text, int start, int count)
{
    if (start < 1)
        start = 1;
    if (count <= 0 || start > text.size())
        return QString();
    return text.mid(start - 1, count);
}

QString CopyFrom(const QString &text, int start)
{
    return CopyCount(text, start, int(text.size()) - start + 1);
}

int PosFrom(const QString &needle, const QString &text, int start, bool caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (start <= 1)
        return int(text.indexOf(needle, 0, cs)) + 1;
    const qsizetype at = CopyFrom(text, start).indexOf(needle, 0, cs);
    return at < 0 ? 0 : int(at) + start;
}
