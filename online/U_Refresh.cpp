#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_RateFeed.h"
#include "online/U_banner.h"

QString RateUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/ezb/c_rates.php");
}

QString RatesUrlOf(const TOnlineConfig &config)
{
    return config.RatesUrl.isEmpty() ? RateUrl(config.ServerUrl) : config.RatesUrl;
}

namespace {

// True when the first character other than a blank or a line break is "<".
bool StartsWithMarkup(const QByteArray &body)
{
    for (const char c : body) {
        if (c == '<')
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return false;
}

} // namespace

std::optional<QByteArray> RateFileContents(const QByteArray &body)
{
    // Markup is never a rate file, but the feed is markup of a known form.
    if (StartsWithMarkup(body))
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
    return RatesNeedRefresh(RateFilePath(config.ProgramFolder), now)
           || BannerNeedsUpdate(GetBannerFileName(config.ExecutablePath), now);
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now)
{
    const QString path = RateFilePath(config.ProgramFolder);
    if (!RatesNeedRefresh(path, now))
        return false;
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates.
    TDownloadOptions options = DefaultDownloadOptions();
    options.Convert = &RateFileContents;
    return DownloadFile(RatesUrlOf(config), path, options);
}
