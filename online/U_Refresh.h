#pragma once

#include "main/U_DateTime.h"
#include "main/U_Rates.h"
#include "online/U_HttpFetch.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

// Where the program's online data comes from and goes to.
struct TOnlineConfig
{
    QString ServerUrl;      // scheme, host and optional port, no trailing slash
    QString ProgramFolder;  // the folder of the executable
    QString ExecutablePath; // the executable's full path (names the banner file)
    QString RatesUrl = {};  // the rate address; empty: RateUrl(ServerUrl)
};

// The time a start may spend on its whole online refresh: the window appears
// at most about this long after start-up, whatever the network does.
inline constexpr std::chrono::milliseconds DefaultRefreshTime{15000};

// How a session keeps what it fetched, and whether it is to go on. Empty
// members: a file is replaced at once (ReplaceFileContents) and the session
// never stops early. A TBackgroundRefresh gives its own.
struct TSessionHooks
{
    // Replaces the file with the bytes whole, or leaves it as it was (false).
    std::function<bool(const QString &fileName, const QByteArray &bytes)> Replace;
    // True once nothing more is to be fetched.
    std::function<bool()> Stopped;
};

// One start's online refresh. Its fetches share one deadline, each getting
// the time that is left. Once a fetch has failed for lack of an answer the
// server counts as unreachable and the remaining fetches are skipped; a
// refused connection or an HTTP error shows that it is there, so they go on.
class TRefreshSession
{
public:
    // Each fetch is made with the options (their deadline, when earlier,
    // ends the session's time too).
    explicit TRefreshSession(std::chrono::milliseconds time = DefaultRefreshTime,
                             const TDownloadOptions &options = TDownloadOptions(),
                             TSessionHooks hooks = {});

    // Fetches the address as DownloadFile does, within the time left and
    // with the kind's cap and check; false when it failed or was skipped.
    // With an empty file name the body is handed back in *body instead.
    bool Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
               QByteArray *body = nullptr);

    // True once a fetch has found no answer.
    bool Unreachable() const { return FUnreachable; }

private:
    TDownloadOptions FOptions;
    TDownloadOptions::TClock::time_point FDeadline;
    TSessionHooks FHooks;
    bool FUnreachable = false;
};

// A start's online refresh on a thread of its own, so that the window waits
// for the network no longer than it chooses to and can open without it.
//
// The window may wait for the refresh a while (WaitFor: a plain wait that
// handles no events), then read the files as they are (Listen: no file is
// replaced meanwhile) and hear afterwards, on its own thread, of every file
// that the refresh replaced. Destroying the object leaves the refresh
// behind: a write under way is finished first, and from then on nothing is
// fetched, written or announced; nobody waits for the network. The thread
// ends by itself when its fetch ends, at the session's deadline at the
// latest.
class TBackgroundRefresh
{
public:
    using TJob = std::function<void(TRefreshSession &session)>;
    using TReplaced = std::function<void(const QString &fileName)>;
    using THold = std::unique_lock<std::mutex>;

    // Starts the job on a thread of its own, with a session of the given
    // time and download options. Files it replaces once Listen was called are announced to
    // replaced, run on the receiver's thread by its event loop (not once the
    // receiver is gone).
    TBackgroundRefresh(std::chrono::milliseconds time, const TDownloadOptions &options, TJob job,
                       QObject *receiver, TReplaced replaced);
    ~TBackgroundRefresh();
    TBackgroundRefresh(const TBackgroundRefresh &) = delete;
    TBackgroundRefresh &operator=(const TBackgroundRefresh &) = delete;

    // Waits until the job has ended or the time is up, without handling
    // any event; true when it has ended.
    bool WaitFor(std::chrono::milliseconds duration);

    // From now on every file the job replaces is announced. No file is
    // replaced while the hold lives, so what the caller reads meanwhile is
    // what it will next hear of.
    [[nodiscard]] THold Listen();

    // True while the thread of any refresh runs, one left behind included.
    static bool AnyRunning();

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

// What a rate body must be: at most RateFileMaxSize (U_Rates), and give a
// rate file (RateFileContents, for a feed dated against today, the date in
// universal time), which it is turned into.
TBodyKind RateFileBody(QDate today);

// The rate address on the maker's server: the server followed by
// "/ezb/c_rates.php".
QString RateUrl(const QString &serverUrl);

// The address the rate refresh fetches: the configured one, or the one on
// the maker's server.
QString RatesUrlOf(const TOnlineConfig &config);

// What a fetched rate body puts into the rate file, told by its content:
// a body in the rate file's own form as it came; the central bank's daily
// XML feed as the rate lines it holds (RateFeedToRateText, its date checked
// against today, the date in universal time). Either must then pass
// RateTextFault (U_Rates) whole. Nothing for anything else, and *fault
// (when given) says why: the old file stays.
std::optional<QByteArray> RateFileContents(const QByteArray &body, QDate today,
                                           QString *fault = nullptr);

// True when the rate file needs fetching at now (FileNeedsRefresh: missing,
// unreadable, older than eight hours or dated too far ahead).
bool RatesNeedRefresh(const QString &rateFile, TDateTime now);

// Fetches the rate file when RatesNeedRefresh says so and the place that
// ResolveDataFile gives may be replaced (MayReplaceFile), from
// RatesUrlOf(config), into that place. A body
// that gives no rate file (RateFileContents) leaves the old file. True only
// when a fetch was made and succeeded.
bool RefreshRates(const TOnlineConfig &config, TDateTime now, TRefreshSession &session);
