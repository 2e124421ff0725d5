#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_DataFiles.h"
#include "online/U_RateFeed.h"
#include "online/U_banner.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, TSessionHooks hooks)
    : FDeadline(TDownloadOptions::TClock::now() + time), FHooks(std::move(hooks))
{
}

bool TRefreshSession::Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
                            QByteArray *body)
{
    if (FUnreachable || (FHooks.Stopped && FHooks.Stopped()))
        return false;
    TDownloadOptions options = DefaultDownloadOptions();
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    // The body comes into memory; the file is replaced through the hooks,
    // so that whoever runs the session decides when a write may happen.
    QByteArray fetched;
    const int result = RunDownload(url, QString(), options, &fetched);
    if (IsNoAnswer(result))
        FUnreachable = true;
    if (result != FetchSucceeded)
        return false;
    if (fileName.isEmpty()) {
        if (body)
            *body = std::move(fetched);
        return true;
    }
    return FHooks.Replace ? FHooks.Replace(fileName, fetched)
                          : ReplaceFileContents(fileName, fetched);
}

namespace {

std::atomic<int> RunningRefreshes{0};

} // namespace

struct TBackgroundRefresh::TState
{
    std::mutex Mutex;
    std::condition_variable EndedSignal;
    bool Ended = false;
    bool Left = false;
    bool Listening = false;
    QObject *Receiver = nullptr;
    TReplaced Replaced;
};

TBackgroundRefresh::TBackgroundRefresh(std::chrono::milliseconds time, TJob job, QObject *receiver,
                                       TReplaced replaced)
    : FState(std::make_shared<TState>())
{
    FState->Receiver = receiver;
    FState->Replaced = std::move(replaced);
    // The thread shares the state, which outlives this object when the
    // refresh is left behind.
    auto run = [state = FState, time, job = std::move(job)] {
        TSessionHooks hooks;
        hooks.Stopped = [&state] {
            const std::lock_guard lock(state->Mutex);
            return state->Left;
        };
        // A write runs whole under the lock, and its announcement is posted
        // under the same lock: a reader holding the lock sees either the old
        // file and the announcement to come, or the new file and none.
        hooks.Replace = [&state](const QString &fileName, const QByteArray &bytes) {
            const std::lock_guard lock(state->Mutex);
            if (state->Left || !ReplaceFileContents(fileName, bytes))
                return false;
            if (state->Listening)
                QMetaObject::invokeMethod(
                    state->Receiver, [replaced = state->Replaced, fileName] { replaced(fileName); },
                    Qt::QueuedConnection);
            return true;
        };
        try {
            TRefreshSession session(time, std::move(hooks));
            job(session);
        } catch (...) {
            // A failed refresh changes nothing.
        }
        {
            const std::lock_guard lock(state->Mutex);
            state->Ended = true;
        }
        state->EndedSignal.notify_all();
        RunningRefreshes.fetch_sub(1);
    };
    RunningRefreshes.fetch_add(1);
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error &) {
        // No thread to spare: this start fetches nothing.
        RunningRefreshes.fetch_sub(1);
        FState->Ended = true;
    }
}

TBackgroundRefresh::~TBackgroundRefresh()
{
    // Waits for a write under way, never for the network.
    const std::lock_guard lock(FState->Mutex);
    FState->Left = true;
    FState->Listening = false;
}

bool TBackgroundRefresh::WaitFor(std::chrono::milliseconds duration)
{
    std::unique_lock lock(FState->Mutex);
    return FState->EndedSignal.wait_for(lock, duration, [this] { return FState->Ended; });
}

TBackgroundRefresh::THold TBackgroundRefresh::Listen()
{
    THold hold(FState->Mutex);
    FState->Listening = true;
    return hold;
}

bool TBackgroundRefresh::AnyRunning()
{
    return RunningRefreshes.load() > 0;
}

TBodyKind RateFileBody()
{
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates, even when a line of its script
    // reads like one ("var seconds = 5").
    return {RateFileMaxSize, [](QByteArray &body) {
                std::optional<QByteArray> contents = RateFileContents(body);
                if (contents)
                    body = *std::move(contents);
                return contents.has_value();
            }};
}

QString RateUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/ezb/c_rates.php");
}

QString RatesUrlOf(const TOnlineConfig &config)
{
    return config.RatesUrl.isEmpty() ? RateUrl(config.ServerUrl) : config.RatesUrl;
}

std::optional<QByteArray> RateFileContents(const QByteArray &body)
{
    // Markup is never a rate file, but the feed is markup of a known form.
    if (IsMarkup(body))
        return RateFeedToRateText(body);
    if (LooksLikeRateFile(body))
        return body;
    return std::nullopt;
}

bool RatesNeedRefresh(const QString &rateFile, TDateTime now)
{
    return FileNeedsRefresh(rateFile, now);
}

bool OnlineRefreshDue(const TOnlineConfig &config, TDateTime now)
{
    return RatesNeedRefresh(ResolveDataFile(RateFilePath(config.ProgramFolder)).Read, now)
           || BannerNeedsUpdate(ResolveDataFile(GetBannerFileName(config.ExecutablePath)).Read,
                                now);
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now, TRefreshSession &session)
{
    const TDataFile file = ResolveDataFile(RateFilePath(config.ProgramFolder));
    if (!RatesNeedRefresh(file.Read, now) || !file.MakeWriteFolder())
        return false;
    return session.Fetch(RatesUrlOf(config), file.Write, RateFileBody());
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now)
{
    TRefreshSession session;
    return RefreshRates(config, now, session);
}
