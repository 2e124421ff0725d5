#include "online/CMSysUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// How long one round of the wait may sleep before the window's events are
// handled again.
constexpr std::chrono::milliseconds WaitRound{100};

QString AsciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

} // namespace

TDownload::TDownload(const QString &url, const QString &fileName, const TDownloadOptions &options)
    : FUrl(url), FFileName(fileName), FOptions(options)
{
    // libcurl is loaded on the worker, if not loaded yet, so that the window
    // thread never waits for the loader.
    FThread = std::thread([this] { Execute(); });
}

TDownload::~TDownload()
{
    if (FThread.joinable())
        FThread.join();
}

void TDownload::Execute()
{
    int result = -1;
    try {
        if (FFileName.isEmpty())
            result = FetchBody(FUrl, FOptions, FBody);
        else
            result = FetchToFile(FUrl, FFileName, FOptions);
    } catch (...) {
        result = -1;
    }
    FReturnValue = result;
    Terminate();
}

void TDownload::Terminate()
{
    {
        const std::lock_guard lock(FMutex);
        FTerminated.store(true, std::memory_order_release);
    }
    FFinished.notify_all();
}

bool TDownload::WaitFor(std::chrono::milliseconds duration)
{
    std::unique_lock lock(FMutex);
    return FFinished.wait_for(lock, duration, [this] { return Terminated(); });
}

bool DownloadFile(const QString &url, const QString &fileName, const TDownloadOptions &options)
{
    return RunDownload(url, fileName, options) == FetchSucceeded;
}

int RunDownload(const QString &url, const QString &fileName, const TDownloadOptions &options,
                QByteArray *body)
{
    TDownload download(url, fileName, options);
    do
        QCoreApplication::processEvents();
    while (!download.WaitFor(WaitRound));
    if (body)
        *body = download.Body();
    return download.ReturnValue();
}

bool ShellOpen(const QString &document, const QString &, int)
{
    if (document.isEmpty())
        return false;
    const QUrl url = QUrl::fromUserInput(document, QDir::currentPath(), QUrl::AssumeLocalFile);
    return url.isValid() && QDesktopServices::openUrl(url);
}

QString GetFullPath(const QString &name)
{
    if (name.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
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
    if (needle.isEmpty())
        return 0;
    const QString what = caseSensitive ? needle : AsciiLower(needle);
    const QString where = caseSensitive ? text : AsciiLower(text);
    if (start <= 1)
        return int(where.indexOf(what)) + 1;
    const qsizetype at = CopyFrom(where, start).indexOf(what);
    return at < 0 ? 0 : int(at) + start;
}
