#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_DataFiles.h"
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
    return RatesNeedRefresh(ResolveDataFile(RateFilePath(config.ProgramFolder)).Read, now)
           || BannerNeedsUpdate(ResolveDataFile(GetBannerFileName(config.ExecutablePath)).Read,
                                now);
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now)
{
    const TDataFile file = ResolveDataFile(RateFilePath(config.ProgramFolder));
    if (!RatesNeedRefresh(file.Read, now) || !file.MakeWriteFolder())
        return false;
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates.
    TDownloadOptions options = DefaultDownloadOptions();
    options.Accept = &LooksLikeRateFile;
    return DownloadFile(RateUrl(config.ServerUrl), file.Write, options);
}
