#pragma once

#include "core/U_DataFiles.h"
#include "core/U_DateTime.h"
#include "core/U_Rates.h"
#include "online/U_HttpFetch.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class TDownload;

// Where the program's online data comes from and goes to.
struct TOnlineConfig
{
    QString ServerUrl;      // scheme, host and optional port, no trailing slash
    QString ProgramFolder;  // the folder of the executable
    QString ExecutablePath; // the executable's full path (names the banner file)
    QString RatesUrl = {};  // the rate address; empty: RateUrl(ServerUrl)
    // Whether a folder may be written to; empty: FolderWritable's own test.
    TFolderCheck FolderWritable = {};
};

// The time a start may spend on its whole online refresh: the window appears
// at most about this long after start-up, whatever the network does.
inline constexpr std::chrono::milliseconds DefaultRefreshTime{15000};

// One start's online refresh. Its fetches share one deadline, each getting
// the time that is left. Once a fetch has failed for lack of an answer the
// server counts as unreachable and the remaining fetches are skipped; a
// refused connection or an HTTP error shows that it is there, so they go on.
// Once the options' stop flag is set nothing more is fetched.
class TRefreshSession
{
public:
    using TReplaced = std::function<void(const QString &fileName)>;

    // Each fetch is made with the options (their deadline, when earlier,
    // ends the session's time too); replaced hears of each file replaced,
    // on the session's thread, once it is whole on disk.
    explicit TRefreshSession(std::chrono::milliseconds time = DefaultRefreshTime,
                             const TDownloadOptions &options = TDownloadOptions(),
                             TReplaced replaced = {});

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
    TReplaced FReplaced;
    bool FUnreachable = false;
};

// A start's online refresh on a thread of its own (TDownload), so that the
// window waits for the network no longer than it chooses to and can open
// without it.
//
// The window may wait for the refresh until a moment of its choice
// (WaitUntil: a plain wait that handles no events), then Listen, read the
// files as they are, and hear afterwards, on its own thread, of every file
// that the refresh replaced since, and of the refresh's end. Nothing here
// holds the window while a file is written. Destroying the object stops the
// refresh: a transfer under way ends within about StopLatency, a write
// under way is finished first, and the thread is waited for.
class TBackgroundRefresh
{
public:
    using TJob = std::function<void(TRefreshSession &session)>;
    using TReplaced = std::function<void(const QString &fileName)>;
    using TEnded = std::function<void()>;

    // Starts the job on a thread of its own, with a session of the given
    // time and download options. What it replaces once Listen was called is
    // announced to replaced, and its end to ended, both run on the
    // receiver's thread by its event loop.
    TBackgroundRefresh(std::chrono::milliseconds time, const TDownloadOptions &options, TJob job,
                       QObject *receiver, TReplaced replaced, TEnded ended);
    ~TBackgroundRefresh();
    TBackgroundRefresh(const TBackgroundRefresh &) = delete;
    TBackgroundRefresh &operator=(const TBackgroundRefresh &) = delete;

    // Waits until the job has ended or the moment has come, without
    // handling any event; true when it has ended.
    bool WaitUntil(std::chrono::steady_clock::time_point moment);

    // From now on every file the job replaces is announced, and so is its
    // end. A file replaced before the call is whole on disk by the time it
    // returns. False when the job had already ended: nothing will be
    // announced.
    bool Listen();

private:
    void Announce(std::function<void()> what, bool ending);

    std::mutex FMutex;
    bool FListening = false;
    bool FJobEnded = false;
    QObject *FReceiver = nullptr;
    TReplaced FReplaced;
    TEnded FEnded;
    // Last: its thread starts once the fields above are set.
    std::unique_ptr<TDownload> FDownload;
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
bool RatesNeedRefresh(const QString &rateFile, TInstant now);

// Fetches the rate file when RatesNeedRefresh says so and the place that
// ResolveDataFile gives may be replaced (MayReplaceFile), from
// RatesUrlOf(config), into that place. A body
// that gives no rate file (RateFileContents) leaves the old file. True only
// when a fetch was made and succeeded.
bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session);
