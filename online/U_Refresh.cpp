#include "online/U_Refresh.h"

#include "main/U_Rates.h"
#include "online/CMSysUtils.h"

QString RateUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/ezb/c_rates.php");
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now)
{
    const QString path = RateFilePath(config.ProgramFolder);
    if (!IsOlderThanEightHours(GetFileDate(path), now))
        return false;
    return DownloadFile(RateUrl(config.ServerUrl), path);
}
