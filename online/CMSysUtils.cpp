#include "online/CMSysUtils.h"

#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "online/U_banner.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <system_error>

TDownload::TDownload(const TOnlineConfig &config, TInstant now, std::chrono::milliseconds time,
                     const TDownloadOptions &options, TWriteFile write, QObject *receiver,
                     TRefreshListener listener)
    : FConfig(config), FNow(now), FTime(time), FOptions(options), FWrite(std::move(write)),
      FReceiver(receiver), FListener(std::move(listener))
{
    try {
        FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
    } catch (const std::system_error &) {
        FEnded = true;
    }
}

void TDownload::Execute(const std::stop_token &stop)
{
    TDownloadOptions options = FOptions;
    options.Stop = stop;
    TRefreshSession session(FTime, options, FWrite, [this](TDataKind kind) {
        if (FListener.Arrived)
            Announce([arrived = FListener.Arrived, kind] { arrived(kind); });
    });
    const auto over = [this](TDataKind kind) {
        if (FListener.Over)
            Announce([over = FListener.Over, kind] { over(kind); });
    };
    // A failed refresh changes nothing; a new kind of kept file is one more
    // step here.
    try {
        RefreshRates(FConfig, FNow, session);
    } catch (...) {
    }
    over(TDataKind::Rates);
    QString fault;
    try {
        RefreshBanner(FConfig, FNow, session);
    } catch (const TError &error) {
        fault = error.Message();
    } catch (...) {
    }
    over(TDataKind::Banner);
    {
        const std::lock_guard lock(FMutex);
        FFault = fault;
        FEnded = true;
        if (FListening && FListener.Ended)
            QMetaObject::invokeMethod(FReceiver, FListener.Ended, Qt::QueuedConnection);
    }
    FEndedSignal.notify_all();
}

void TDownload::Announce(std::function<void()> what)
{
    // The lock is held only to post, never while a file is written, so a
    // window that listens never waits for the disk.
    const std::lock_guard lock(FMutex);
    if (FListening)
        QMetaObject::invokeMethod(FReceiver, std::move(what), Qt::QueuedConnection);
}

bool TDownload::WaitUntil(std::chrono::steady_clock::time_point moment)
{
    std::unique_lock lock(FMutex);
    return FEndedSignal.wait_until(lock, moment, [this] { return FEnded; });
}

bool TDownload::Listen()
{
    const std::lock_guard lock(FMutex);
    FListening = true;
    return !FEnded;
}

QString TDownload::Fault()
{
    const std::lock_guard lock(FMutex);
    return FFault;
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
