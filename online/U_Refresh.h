#pragma once

#include "core/TSourceCheck.h"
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

// What a refresh is for: the start's, which fetches only what is due, or a
// check for newer rates, which asks every source whose address is set and
// whose place may be replaced, whatever its age, and leaves the banner.
enum class TRefreshMode { Start, Check };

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
    using TChecked = std::function<void(const TSourceCheck &check)>;

    // kept hears, on the session's thread, of each file written whole;
    // checked of how each source's check ended.
    explicit TRefreshSession(std::chrono::milliseconds time = DefaultRefreshTime,
                             const TDownloadOptions &options = TDownloadOptions(),
                             TWriteFile write = ReplaceFileContents, TKept kept = {},
                             TChecked checked = {});

    // The body of the address (DownloadFile) within the time left, with the
    // kind's cap and check; nothing when it failed or was skipped.
    std::optional<QByteArray> Fetch(const QString &url, const TBodyKind &kind);

    // Writes the bytes into the file of that kind, unless the refresh was
    // stopped; true when it is whole on disk.
    bool Keep(TDataKind kind, const QString &fileName, const QByteArray &bytes);

    // How the last Fetch ended (Stopped for one skipped by a stop, TimedOut
    // for one skipped since a server gave no answer).
    const TFetchOutcome &LastOutcome() const { return FLastOutcome; }

    // A source's check as a step ends it, dated the step's start (now) and
    // the time the session has run since: the result of a failed Fetch from
    // its outcome, the others as the step says.
    TSourceCheck Check(TRateSource source, TInstant now, TCheckResult result,
                       QDate day = QDate()) const;
    TSourceCheck FailedFetch(TRateSource source, TInstant now) const;
    // Tells the listener how a source's check ended, unless the refresh was
    // stopped: a close is no outcome to tell. The last one told stays.
    void Report(const TSourceCheck &check);
    // Reports that source's check as Skipped (not asked: no address, or no
    // place to keep what it would bring); false, for the step to return.
    bool Skip(TRateSource source, TInstant now)
    {
        Report(Check(source, now, TCheckResult::Skipped));
        return false;
    }
    const std::optional<TSourceCheck> &LastCheck() const { return FLastCheck; }

    // Whether the refresh was stopped: Fetch, Keep and MakeWriteFolder
    // then do nothing.
    bool Stopped() const { return StopRequested(FOptions); }
    // Makes the folder a step writes its file into, unless the refresh was
    // stopped: after a close no step leaves a folder behind. True when the
    // folder is there to write into.
    bool MakeWriteFolder(const TDataFile &file) const;

private:
    TDownloadOptions FOptions;
    TDownloadOptions::TClock::time_point FStarted;
    TDownloadOptions::TClock::time_point FDeadline;
    TWriteFile FWrite;
    TKept FKept;
    TChecked FChecked;
    TFetchOutcome FLastOutcome{TFetchEnd::Stopped, 0, QString()};
    std::optional<TSourceCheck> FLastCheck;
    bool FUnreachable = false;
};

// What a rate body must be: at most RateFileMaxSize, and give a rate file
// (RateFileContents), which it is turned into.
// *day (when given) is set to the feed's day when the body is the feed.
TBodyKind RateFileBody(QDate today, QDate *day = nullptr);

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
                                           QString *fault = nullptr, QDate *feedDay = nullptr);

// A check's result as a failed fetch's outcome tells it: no connection,
// timed out, the status, or the reason a body was refused.
void SetFailure(TSourceCheck &check, const TFetchOutcome &outcome);

// Writes what a check brought and reports how it ended: a body that could
// not be written is NotKept, whatever it held. True when it is whole on
// disk.
bool KeepChecked(TRefreshSession &session, TDataKind kind, const QString &fileName,
                 const QByteArray &bytes, const TSourceCheck &check);

// Whether RefreshRates fetches at all: the rate file is due
// (RatesNeedRefresh; any age for a check), its place may be replaced and
// there is a rate address. The window says it checks for newer rates only
// while such a fetch runs.
bool RatesFetchDue(const TOnlineConfig &config, TInstant now,
                   TRefreshMode mode = TRefreshMode::Start);

// Fetches the rate file when RatesFetchDue, and keeps what RateFileContents
// makes of the body. True only when a fetch was made and its file kept.
// Reports the check (TRefreshSession::Report): Newer with the day the rates
// are of (the feed's, or today in UTC for a rate file's text), Current for
// the bytes kept already (written again all the same, so that the file's
// eight hours start anew), a failure as the fetch ended, NotKept when the
// write failed, Skipped without an address or a place to replace; nothing
// for a file that is not due at a start, nor after a stop.
bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                  TRefreshMode mode = TRefreshMode::Start);

// What a UN body must be: at most WorldRates::MaxSize, and a sane table
// (ReadWorldRates) effective by today in universal time; it is laid over
// the kept table and turned into the kept text (WorldRatesContents).
TBodyKind WorldRatesBody(QDate today, TWorldTable kept = {});

// Fetches the UN's table when its address is set, the kept one is due
// (WorldTableDue; any age for a check) and its place may be replaced, and
// keeps the table a whole sane body gives, laid over the kept one. True only
// when a fetch was made and its file kept. Reports the check as
// RefreshRates does: Newer when the table's newest effective day is later
// than the kept one's (its day), Current when it is the same.
bool RefreshWorldRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                       TRefreshMode mode = TRefreshMode::Start);
