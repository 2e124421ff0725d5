#include "online/U_Refresh.h"

#include "main/U_LocalFile.h"
#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_DataFiles.h"
#include "online/U_RateFeed.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, const TDownloadOptions &options,
                                 TSessionHooks hooks)
    : FOptions(options), FDeadline(TDownloadOptions::TClock::now() + time), FHooks(std::move(hooks))
{
}

bool TRefreshSession::Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
                            QByteArray *body)
{
    if (FUnreachable || (FHooks.Stopped && FHooks.Stopped()))
        return false;
    TDownloadOptions options = FOptions;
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
    const bool replaced =
        FHooks.Replace ? FHooks.Replace(fileName, fetched) : ReplaceFileContents(fileName, fetched);
    if (!replaced)
        qCDebug(OnlineLog).noquote() << "did not replace" << fileName;
    return replaced;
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

TBackgroundRefresh::TBackgroundRefresh(std::chrono::milliseconds time,
                                       const TDownloadOptions &options, TJob job, QObject *receiver,
                                       TReplaced replaced)
    : FState(std::make_shared<TState>())
{
    FState->Receiver = receiver;
    FState->Replaced = std::move(replaced);
    // The thread shares the state, which outlives this object when the
    // refresh is left behind.
    auto run = [state = FState, time, options, job = std::move(job)] {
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
            TRefreshSession session(time, options, std::move(hooks));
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

TBodyKind RateFileBody(QDate today)
{
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates, even when a line of its script
    // reads like one ("var seconds = 5").
    return {RateFileMaxSize, [today](QByteArray &body) {
                QString fault;
                std::optional<QByteArray> contents = RateFileContents(body, today, &fault);
                if (contents)
                    body = *std::move(contents);
                return fault;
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

std::optional<QByteArray> RateFileContents(const QByteArray &body, QDate today, QString *fault)
{
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    // Markup is never a rate file, but the feed is markup of a known form.
    std::optional<QByteArray> contents = body;
    if (IsMarkup(body)) {
        QString why;
        contents = RateFeedToRateText(body, today, &why);
        if (!contents)
            return refuse(why);
    }
    // The feed's lines meet the same rule as a rate file's: what the table
    // cannot read back must not replace what it can.
    const QString why = RateTextFault(*contents);
    if (!why.isEmpty())
        return refuse(QStringLiteral("not a rate file: ") + why);
    return contents;
}

bool RatesNeedRefresh(const QString &rateFile, TDateTime now)
{
    return FileNeedsRefresh(rateFile, now);
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now, TRefreshSession &session)
{
    const TDataFile file = ResolveDataFile(RateFilePath(config.ProgramFolder));
    if (!RatesNeedRefresh(file.Read, now) || !MayReplaceFile(file.Write) || !file.MakeWriteFolder())
        return false;
    // A feed's date is a day in universal time.
    const QDate today = QDateTimeFromDateTime(now).toUTC().date();
    return session.Fetch(RatesUrlOf(config), file.Write, RateFileBody(today));
}
