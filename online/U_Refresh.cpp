#include "online/U_Refresh.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"
#include "online/U_RateFeed.h"

#include <algorithm>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, const TDownloadOptions &options,
                                 TWriteFile write, TKept kept)
    : FOptions(options), FDeadline(TDownloadOptions::TClock::now() + time),
      FWrite(std::move(write)), FKept(std::move(kept))
{
}

std::optional<QByteArray> TRefreshSession::Fetch(const QString &url, const TBodyKind &kind)
{
    // After a close no request begins.
    if (FUnreachable || Stopped())
        return std::nullopt;
    TDownloadOptions options = FOptions;
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    QByteArray body;
    const int result = DownloadFile(url, options, body);
    if (IsNoAnswer(result))
        FUnreachable = true;
    if (result != FetchSucceeded)
        return std::nullopt;
    return body;
}

bool TRefreshSession::MakeWriteFolder(const TDataFile &file) const
{
    return !Stopped() && file.MakeWriteFolder();
}

bool TRefreshSession::Keep(TDataKind kind, const QString &fileName, const QByteArray &bytes)
{
    // A window that has closed waits for a write under way, but no new one
    // begins.
    if (Stopped())
        return false;
    if (!(FWrite ? FWrite(fileName, bytes) : ReplaceFileContents(fileName, bytes))) {
        qCDebug(OnlineLog).noquote() << "did not replace" << LogText(fileName);
        return false;
    }
    if (FKept)
        FKept(kind);
    return true;
}

TBodyKind RateFileBody(QDate today)
{
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates, even when a line of its script
    // reads like one ("var seconds = 5").
    return {RateFileMaxSize, [today](QByteArray &body, TBodyEnd end) {
                QString fault;
                std::optional<QByteArray> contents = RateFileContents(body, today, end, &fault);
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
    if (!config.RatesUrl.isEmpty())
        return config.RatesUrl;
    return config.ServerUrl.isEmpty() ? QString() : RateUrl(config.ServerUrl);
}

std::optional<QByteArray> RateFileContents(const QByteArray &body, QDate today, TBodyEnd end,
                                           QString *fault)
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
    const QString why = RateTextFault(*contents, end);
    if (!why.isEmpty())
        return refuse(QStringLiteral("not a rate file: ") + why);
    return contents;
}

bool RatesFetchDue(const TOnlineConfig &config, TInstant now)
{
    const TDataFile &file = config.Paths.Rates;
    return RatesNeedRefresh(file.Read, now) && MayReplaceFile(file.Write)
           && !RatesUrlOf(config).isEmpty();
}

bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session)
{
    const TDataFile &file = config.Paths.Rates;
    if (!RatesFetchDue(config, now) || !session.MakeWriteFolder(file))
        return false;
    // A feed's date is a day in universal time.
    const QDate today = UtcDate(now);
    const std::optional<QByteArray> body = session.Fetch(RatesUrlOf(config), RateFileBody(today));
    return body && session.Keep(TDataKind::Rates, file.Write, *body);
}

TBodyKind WorldRatesBody(QDate today, TWorldTable kept)
{
    return {WorldRates::MaxSize, [today, kept = std::move(kept)](QByteArray &body, TBodyEnd) {
                QString fault;
                std::optional<QByteArray> contents = WorldRatesContents(body, today, &fault, kept);
                if (!contents)
                    return fault.isEmpty() ? QStringLiteral("not the UN's rates") : fault;
                body = *std::move(contents);
                return QString();
            }};
}

bool RefreshWorldRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session)
{
    const TDataFile &file = config.Paths.WorldRates;
    if (config.WorldRatesUrl.isEmpty())
        return false;
    std::optional<TWorldTable> kept = WorldTableDue(file.Read, now);
    if (!kept || !MayReplaceFile(file.Write) || !session.MakeWriteFolder(file))
        return false;
    const std::optional<QByteArray> body =
        session.Fetch(config.WorldRatesUrl, WorldRatesBody(UtcDate(now), *std::move(kept)));
    return body && session.Keep(TDataKind::WorldRates, file.Write, *body);
}
