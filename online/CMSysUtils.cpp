#include "online/CMSysUtils.h"

#include "core/U_LocalFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <system_error>

TDownload::TDownload(const TDownloadOptions &options, TJob job)
    : FOptions(options), FJob(std::move(job))
{
    FOptions.Stop = &FStop;
    try {
        // The fields are all set before the thread starts, so Execute
        // always sees them.
        FThread = std::thread([this] { Execute(); });
    } catch (const std::system_error &) {
        FFinished = true;
    }
}

TDownload::~TDownload()
{
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TDownload::Terminate()
{
    FStop.store(true, std::memory_order_release);
}

void TDownload::Execute()
{
    try {
        FJob(FOptions);
    } catch (...) {
        // A failed download changes nothing.
    }
    {
        const std::lock_guard lock(FMutex);
        FFinished = true;
    }
    FFinishedSignal.notify_all();
}

bool TDownload::Finished()
{
    const std::lock_guard lock(FMutex);
    return FFinished;
}

bool TDownload::WaitUntil(std::chrono::steady_clock::time_point moment)
{
    std::unique_lock lock(FMutex);
    return FFinishedSignal.wait_until(lock, moment, [this] { return FFinished; });
}

int DownloadFile(const QString &url, const QString &fileName, const TDownloadOptions &options,
                 QByteArray *body)
{
    QByteArray fetched;
    const int result = FetchBody(url, options, fetched);
    if (result != FetchSucceeded)
        return result;
    if (fileName.isEmpty()) {
        if (body)
            *body = std::move(fetched);
        return FetchSucceeded;
    }
    // A window that has closed waits for a write under way, but no new one
    // begins.
    const bool replaced = !StopRequested(options)
                          && (options.Replace ? options.Replace(fileName, fetched)
                                              : ReplaceFileContents(fileName, fetched));
    if (!replaced) {
        qCDebug(OnlineLog).noquote() << "did not replace" << LogText(fileName);
        return FetchFailed;
    }
    return FetchSucceeded;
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
