#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_banner.h"

QString RateUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/ezb/c_rates.php");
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
    options.Accept = &LooksLikeRateFile;
    return DownloadFile(RateUrl(config.ServerUrl), path, options);
}
