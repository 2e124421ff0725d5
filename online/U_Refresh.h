#pragma once

#include "main/U_DateTime.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where the program's online data comes from and goes to.
struct TOnlineConfig
{
    QString ServerUrl;      // scheme, host and optional port, no trailing slash
    QString ProgramFolder;  // the folder of the executable
    QString ExecutablePath; // the executable's full path (names the banner file)
    QString RatesUrl = {};  // the rate address; empty: RateUrl(ServerUrl)
};

// The rate address on the maker's server: the server followed by
// "/ezb/c_rates.php".
QString RateUrl(const QString &serverUrl);

// The address the rate refresh fetches: the configured one, or the one on
// the maker's server.
QString RatesUrlOf(const TOnlineConfig &config);

// What a fetched rate body puts into the rate file, told by its content:
// a body in the rate file's own form as it came; the central bank's daily
// XML feed as the rate lines it holds (RateFeedToRateText). Nothing for any
// other markup or a body with no rate line: the old file stays.
std::optional<QByteArray> RateFileContents(const QByteArray &body);

// True when the rate file is missing or older than eight hours at now.
bool RatesNeedRefresh(const QString &rateFile, TDateTime now);

// True when a start at now will fetch something: the rate file or the
// banner file is missing or older than eight hours. RefreshRates and
// RefreshBanner decide with the same rules.
bool OnlineRefreshDue(const TOnlineConfig &config, TDateTime now);

// Fetches the rate file beside the executable when it is missing or older
// than eight hours at now, from RatesUrlOf(config). A body that gives no rate
// file (RateFileContents) leaves the old file. True only when a fetch was
// made and succeeded.
bool RefreshRates(const TOnlineConfig &config, TDateTime now);
