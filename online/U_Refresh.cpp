#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_DataFiles.h"
#include "online/U_RateFeed.h"
#include "online/U_banner.h"

#include <algorithm>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time)
    : FDeadline(TDownloadOptions::TClock::now() + time)
{
}

bool TRefreshSession::Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
                            QByteArray *body)
{
    if (FUnreachable)
        return false;
    TDownloadOptions options = DefaultDownloadOptions();
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    const int result = RunDownload(url, fileName, options, body);
    if (IsNoAnswer(result))
        FUnreachable = true;
    return result == FetchSucceeded;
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
