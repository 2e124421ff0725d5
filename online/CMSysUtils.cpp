#include "online/CMSysUtils.h"

#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "online/U_History.h"
#include "online/U_banner.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <system_error>

TDownload::TDownload(const TOnlineConfig &config, TInstant now, std::chrono::milliseconds time,
                     const TDownloadOptions &options, TWriteFile write, QObject *receiver,
                     TRefreshListener listener, TRefreshMode mode)
    : FConfig(config), FNow(now), FTime(time), FOptions(options), FWrite(std::move(write)),
      FReceiver(receiver), FListener(std::move(listener)), FMode(mode),
      FRunning(1 + (FConfig.WorldRatesUrl.isEmpty() ? 0 : 1)
               + (FConfig.HistoryUrl.isEmpty() ? 0 : 1)),
      FAwaited(1 + (FConfig.WorldRatesUrl.isEmpty() ? 0 : 1))
{
    // The UN's table comes from another host, on a worker of its own, so
    // that neither source's server, stalling or failing, delays the other's.
    try {
        FThread = std::jthread([this] { ExecuteMaker(); });
    } catch (const std::system_error &) {
        Finished(QString());
    }
    if (!FConfig.WorldRatesUrl.isEmpty()) {
        try {
            FWorldThread = std::jthread([this] { ExecuteWorld(); });
        } catch (const std::system_error &) {
            Finished(std::nullopt);
        }
    }
    // The history, some 75 KB, neither delays nor spoils the rates.
    if (!FConfig.HistoryUrl.isEmpty()) {
        try {
            FHistoryThread = std::jthread([this] { ExecuteHistory(); });
        } catch (const std::system_error &) {
            Finished(std::nullopt, false);
        }
    }
}

TDownload::~TDownload()
{
    // Every worker is asked to stop before any is waited for: while one
    // finishes a write under way, the other begins no fetch and no write.
    FStop.request_stop();
    if (FThread.joinable())
        FThread.join();
    if (FWorldThread.joinable())
        FWorldThread.join();
    if (FHistoryThread.joinable())
        FHistoryThread.join();
}

TDownloadOptions TDownload::SessionOptions() const
{
    TDownloadOptions options = FOptions;
    options.Stop = FStop.get_token();
    return options;
}

void TDownload::Arrived(TDataKind kind)
{
    // Kept or told in one step: a file is either heard of or among the
    // unheard ones, never both.
    const std::lock_guard lock(FMutex);
    if (!FListening) {
        if (std::find(FUnheard.begin(), FUnheard.end(), kind) == FUnheard.end())
            FUnheard.push_back(kind);
    } else if (FListener.Arrived) {
        QMetaObject::invokeMethod(
            FReceiver, [arrived = FListener.Arrived, kind] { arrived(kind); },
            Qt::QueuedConnection);
    }
}

std::vector<TDataKind> TDownload::ArrivedUnheard()
{
    const std::lock_guard lock(FMutex);
    return FUnheard;
}

void TDownload::Over(TDataKind kind)
{
    // Kept and told in one step: a listener that starts meanwhile either
    // finds it ended or hears of it, not both and not neither.
    const std::lock_guard lock(FMutex);
    FEndedFetches.push_back(kind);
    if (FListening && FListener.Over)
        QMetaObject::invokeMethod(
            FReceiver, [over = FListener.Over, kind] { over(kind); }, Qt::QueuedConnection);
}

void TDownload::Checked(const TSourceCheck &check)
{
    // Kept and told in one step, as Over.
    const std::lock_guard lock(FMutex);
    FChecks.push_back(check);
    if (FListening && FListener.Checked)
        QMetaObject::invokeMethod(
            FReceiver, [checked = FListener.Checked, check] { checked(check); },
            Qt::QueuedConnection);
}

std::vector<TSourceCheck> TDownload::Checks()
{
    const std::lock_guard lock(FMutex);
    return FChecks;
}

TRefreshSession TDownload::Session()
{
    // Each worker's session reports what it kept and how each source's
    // check ended; a new source's step only has to report.
    return TRefreshSession(
        FTime, SessionOptions(), FWrite, [this](TDataKind kind) { Arrived(kind); },
        [this](const TSourceCheck &check) { Checked(check); });
}

bool TDownload::FetchEnded(TDataKind kind)
{
    const std::lock_guard lock(FMutex);
    return std::find(FEndedFetches.begin(), FEndedFetches.end(), kind) != FEndedFetches.end();
}

void TDownload::ExecuteMaker()
{
    TRefreshSession session = Session();
    // A failed refresh changes nothing; a new kind of kept file is one more
    // step here.
    try {
        RefreshRates(FConfig, FNow, session, FMode);
    } catch (...) {
    }
    Over(TDataKind::Rates);
    // A check asks for rates alone: the banner keeps its own eight hours.
    if (FMode == TRefreshMode::Check) {
        Over(TDataKind::Banner);
        Finished(QString());
        return;
    }
    QString fault;
    try {
        RefreshBanner(FConfig, FNow, session);
    } catch (const TError &error) {
        fault = error.Message();
    } catch (...) {
    }
    Over(TDataKind::Banner);
    Finished(fault);
}

void TDownload::ExecuteWorld()
{
    // A session of its own: a maker's server that found no answer or spent
    // the time does not keep the UN's table from being tried. The stop is
    // the refresh's, shared with the other worker.
    TRefreshSession session = Session();
    try {
        RefreshWorldRates(FConfig, FNow, session, FMode);
    } catch (...) {
    }
    Over(TDataKind::WorldRates);
    Finished(std::nullopt);
}

void TDownload::ExecuteHistory()
{
    // A session of its own, as the UN's, sharing the refresh's stop.
    TRefreshSession session = Session();
    try {
        RefreshHistory(FConfig, FNow, session, FMode);
    } catch (...) {
    }
    Over(TDataKind::History);
    Finished(std::nullopt, false);
}

void TDownload::Finished(const std::optional<QString> &fault, bool awaited)
{
    {
        const std::lock_guard lock(FMutex);
        if (fault)
            FFault = *fault;
        if (awaited && --FAwaited == 0)
            FEndedSignal.notify_all();
        if (--FRunning > 0)
            return;
        FEnded = true;
        if (FListening && FListener.Ended)
            QMetaObject::invokeMethod(FReceiver, FListener.Ended, Qt::QueuedConnection);
    }
    FEndedSignal.notify_all();
}

bool TDownload::WaitUntil(std::chrono::steady_clock::time_point moment)
{
    std::unique_lock lock(FMutex);
    return FEndedSignal.wait_until(lock, moment, [this] { return FEnded; });
}

bool TDownload::WaitForRatesUntil(std::chrono::steady_clock::time_point moment)
{
    std::unique_lock lock(FMutex);
    return FEndedSignal.wait_until(lock, moment, [this] { return FAwaited <= 0 || FEnded; });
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
    // A bare name such as "page.com" is taken as a local file, even when none exists, not as a web
    // address.
    const QUrl url = QUrl::fromUserInput(document, QDir::currentPath(), QUrl::AssumeLocalFile);
    return url.isValid() && QDesktopServices::openUrl(url);
}

QString GetFullPath(const QString &name)
{
    if (name.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}
