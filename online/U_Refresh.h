#pragma once

#include "main/U_DateTime.h"

#include <QString>

// Where the program's online data comes from and goes to.
struct TOnlineConfig
{
    QString ServerUrl;      // scheme, host and optional port, no trailing slash
    QString ProgramFolder;  // the folder of the executable
    QString ExecutablePath; // the executable's full path (names the banner file)
};

// The rate address: the server followed by "/ezb/c_rates.php".
QString RateUrl(const QString &serverUrl);

// True when the rate file is missing or older than eight hours at now.
bool RatesNeedRefresh(const QString &rateFile, TDateTime now);

// True when a start at now will fetch something: the rate file or the
// banner file is missing or older than eight hours. RefreshRates and
// RefreshBanner decide with the same rules.
bool OnlineRefreshDue(const TOnlineConfig &config, TDateTime now);

// Fetches the rate file when it is missing or older than eight hours at now,
// into the place that ResolveDataFile gives. A body that does not read as a rate file leaves
// the old file. True only when a fetch was made and succeeded.
bool RefreshRates(const TOnlineConfig &config, TDateTime now);
