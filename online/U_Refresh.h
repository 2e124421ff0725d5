#pragma once

#include "core/U_DataFiles.h"
#include "core/U_DateTime.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"
#include "online/U_HttpFetch.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Where the program's online data comes from and goes to.
struct TOnlineConfig
{
    QString ServerUrl;     // scheme, host and optional port, no trailing slash
    QString RatesUrl = {}; // the rate address; empty: RateUrl(ServerUrl), none without a server
    TDataPaths Paths = {}; // the kept files' places, resolved once at start-up
    QString WorldRatesUrl = {}; // the UN's operational rates; empty: not fetched
    QString HistoryUrl = {};    // the central bank's 90-day history; empty: not fetched
};

// The time a start may spend on its whole online refresh.
inline constexpr std::chrono::milliseconds DefaultRefreshTime{15000};

// How a fetched file is written into its place: ReplaceFileContents.
using TWriteFile = std::function<bool(const QString &fileName, const QByteArray &bytes)>;

// One start's fetches and writes: one deadline shared by all its fetches,
// and once a fetch has found no answer the rest are skipped (docs/online.md).
class TRefreshSession
{
public:
    using TKept = std::function<void(TDataKind kind)>;

    // kept hears, on the session's thread, of each file written whole.
    explicit TRefreshSession(std::chrono::milliseconds time = DefaultRefreshTime,
                             const TDownloadOptions &options = TDownloadOptions(),
                             TWriteFile write = ReplaceFileContents, TKept kept = {});

    // The body of the address (DownloadFile) within the time left, with the
    // kind's cap and check; nothing when it failed or was skipped.
    std::optional<QByteArray> Fetch(const QString &url, const TBodyKind &kind);

    // Writes the bytes into the file of that kind, unless the refresh was
    // stopped; true when it is whole on disk.
    bool Keep(TDataKind kind, const QString &fileName, const QByteArray &bytes);

    // Whether the refresh was stopped: Fetch, Keep and MakeWriteFolder
    // then do nothing.
    bool Stopped() const { return StopRequested(FOptions); }
    // Makes the folder a step writes its file into, unless the refresh was
    // stopped: after a close no step leaves a folder behind. True when the
    // folder is there to write into.
    bool MakeWriteFolder(const TDataFile &file) const;

private:
    TDownloadOptions FOptions;
    TDownloadOptions::TClock::time_point FDeadline;
    TWriteFile FWrite;
    TKept FKept;
    bool FUnreachable = false;
};

// What a rate body must be: at most RateFileMaxSize, and give a rate file
// (RateFileContents), which it is turned into.
TBodyKind RateFileBody(QDate today);

// The rate address on the maker's server: the server followed by
// "/ezb/c_rates.php".
QString RateUrl(const QString &serverUrl);

// The address the rate refresh fetches: the configured one, or the one on
// the maker's server; empty when neither is set.
QString RatesUrlOf(const TOnlineConfig &config);

// What a fetched rate body puts into the rate file, told by its content: a
// body in the rate file's own form as it came, the central bank's daily feed
// as its rate lines (dated against today, in universal time); either must
// pass RateTextFault whole. Nothing otherwise, and *fault says why.
std::optional<QByteArray> RateFileContents(const QByteArray &body, QDate today,
                                           TBodyEnd end = TBodyEnd::Closed,
                                           QString *fault = nullptr);

// Whether RefreshRates fetches at all: the rate file is due
// (RatesNeedRefresh), its place may be replaced and there is a rate address.
// The window says it checks for newer rates only while such a fetch runs.
bool RatesFetchDue(const TOnlineConfig &config, TInstant now);

// Fetches the rate file when RatesFetchDue, and keeps what RateFileContents
// makes of the body. True only when a fetch was made and its file kept.
bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session);

// What a UN body must be: at most WorldRates::MaxSize, and a sane table
// (ReadWorldRates) effective by today in universal time; it is laid over
// the kept table and turned into the kept text (WorldRatesContents).
TBodyKind WorldRatesBody(QDate today, TWorldTable kept = {});

// Fetches the UN's table when its address is set, the kept one is due
// (WorldTableDue) and its place may be replaced, and keeps the table a
// whole sane body gives, laid over the kept one. True only when a fetch was
// made and its file kept.
bool RefreshWorldRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session);
