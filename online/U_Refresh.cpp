#include "online/U_Refresh.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_RateFeed.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, const TDownloadOptions &options,
                                 TReplaced replaced)
    : FOptions(options), FDeadline(TDownloadOptions::TClock::now() + time),
      FReplaced(std::move(replaced))
{
}

bool TRefreshSession::Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
                            QByteArray *body)
{
    if (FUnreachable || StopRequested(FOptions))
        return false;
    TDownloadOptions options = FOptions;
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    const int result = DownloadFile(url, fileName, options, body);
    if (IsNoAnswer(result))
        FUnreachable = true;
    if (result != FetchSucceeded)
        return false;
    if (!fileName.isEmpty() && FReplaced)
        FReplaced(fileName);
    return true;
}

TBackgroundRefresh::TBackgroundRefresh(std::chrono::milliseconds time,
                                       const TDownloadOptions &options, TJob job, QObject *receiver,
                                       TReplaced replaced, TEnded ended)
    : FReceiver(receiver), FReplaced(std::move(replaced)), FEnded(std::move(ended))
{
    FDownload = std::make_unique<TDownload>(
        options, [this, time, job = std::move(job)](const TDownloadOptions &download) {
            TRefreshSession session(time, download, [this](const QString &fileName) {
                Announce([replaced = FReplaced, fileName] { replaced(fileName); }, false);
            });
            try {
                job(session);
            } catch (...) {
                // A failed refresh changes nothing.
            }
            Announce(FEnded, true);
        });
}

TBackgroundRefresh::~TBackgroundRefresh()
{
    // Stops the transfer and waits for the thread: nothing the refresh does
    // outlives the window that started it.
    FDownload.reset();
}

bool TBackgroundRefresh::WaitUntil(std::chrono::steady_clock::time_point moment)
{
    return FDownload->WaitUntil(moment);
}

bool TBackgroundRefresh::Listen()
{
    const std::lock_guard lock(FMutex);
    FListening = true;
    // A job that never ran (no thread to spare) announces no end either.
    return !FJobEnded && !FDownload->Finished();
}

void TBackgroundRefresh::Announce(std::function<void()> what, bool ending)
{
    // The lock is held only to post, never while a file is written, so a
    // window that listens never waits for the disk: a file is either whole
    // before Listen returns, or announced after.
    const std::lock_guard lock(FMutex);
    FJobEnded = ending;
    if (FListening && what)
        QMetaObject::invokeMethod(FReceiver, std::move(what), Qt::QueuedConnection);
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

bool RatesNeedRefresh(const QString &rateFile, TInstant now)
{
    return FileNeedsRefresh(rateFile, now);
}

bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session)
{
    const TDataFile file =
        ResolveDataFile(RateFilePath(config.ProgramFolder), config.FolderWritable);
    if (!RatesNeedRefresh(file.Read, now) || !MayReplaceFile(file.Write) || !file.MakeWriteFolder())
        return false;
    // A feed's date is a day in universal time.
    const QDate today = UtcDate(now);
    return session.Fetch(RatesUrlOf(config), file.Write, RateFileBody(today));
}
