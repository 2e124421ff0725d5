#pragma once

#include "core/U_DataFiles.h"
#include "core/U_DateTime.h"
#include "online/U_Refresh.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

class QObject;

// What a start's refresh tells its window, on the window's thread.
struct TRefreshListener
{
    std::function<void(TDataKind kind)> Arrived; // a new file of that kind is whole on disk
    std::function<void(TDataKind kind)> Over;    // that kind's fetch has ended, whatever it brought
    std::function<void()> Ended;                 // the whole refresh has ended
    // How a source's check ended (a start's refresh tells the sources it
    // asked, a check all of them); never after a close.
    std::function<void(const TSourceCheck &check)> Checked = {};
};

// An online refresh: the rates, then the banner, in one session on a thread
// of its own, and beside them the UN's table and the central bank's
// history, each in a session of its own on a thread of its own; all share
// one stop. A start's refresh fetches what is due; a check
// (TRefreshMode::Check) asks every source whatever its age, and leaves the
// banner. Destroying it stops all before it waits for any: a
// transfer ends at once in any phase, a write under way is finished, no
// fetch or write begins after it, and the threads are joined.
class TDownload
{
public:
    // Starts the refresh; without a thread to spare it never runs and
    // counts as ended at once.
    TDownload(const TOnlineConfig &config, TInstant now, std::chrono::milliseconds time,
              const TDownloadOptions &options, TWriteFile write, QObject *receiver,
              TRefreshListener listener, TRefreshMode mode = TRefreshMode::Start);
    ~TDownload();
    TDownload(const TDownload &) = delete;
    TDownload &operator=(const TDownload &) = delete;

    // Waits, handling no event, until the refresh has ended or the moment
    // has come; true when it has ended.
    bool WaitUntil(std::chrono::steady_clock::time_point moment);
    // The same for every worker but the history's, which no start waits
    // for: true when the rates, the UN's table and the banner are over.
    bool WaitForRatesUntil(std::chrono::steady_clock::time_point moment);

    // From now on the listener hears of what happens; what happened before
    // is whole on disk by the time it returns. False when the refresh had
    // already ended: nothing will be heard.
    bool Listen();

    // The kinds whose file arrived before Listen, in order: the listener
    // takes those in itself (a check that writes before it is heard).
    std::vector<TDataKind> ArrivedUnheard();

    // Whether that kind's fetch is over, whatever it brought: one that ended
    // before Listen is not heard of.
    bool FetchEnded(TDataKind kind);

    // Whether this refresh fetches the rates at all (RatesFetchDue, decided
    // when it starts): a rate file that is not due, whose place cannot be
    // replaced or that has no address is not fetched.
    bool FetchesRates() const { return FFetchesRates; }

    TRefreshMode Mode() const { return FMode; }

    // How each source's check ended so far, in the order they ended: whole
    // once the refresh has ended, heard or not.
    std::vector<TSourceCheck> Checks();

    // The error that ended the banner's part (a counter that is no number);
    // empty for none. Read it once the refresh has ended.
    QString Fault();

private:
    void ExecuteMaker();   // the rates, then the banner
    void ExecuteWorld();   // the UN's table
    void ExecuteHistory(); // the central bank's history
    // The options with the refresh's stop.
    TDownloadOptions SessionOptions() const;
    void Arrived(TDataKind kind);
    void Over(TDataKind kind);
    void Checked(const TSourceCheck &check);
    TRefreshSession Session();
    // A worker's end, with the banner's error (none from the UN's worker).
    // awaited: a worker WaitForRatesUntil waits for.
    void Finished(const std::optional<QString> &fault, bool awaited = true);

    const TOnlineConfig FConfig;
    const TInstant FNow;
    const std::chrono::milliseconds FTime;
    const TDownloadOptions FOptions;
    const TWriteFile FWrite;
    QObject *const FReceiver;
    const TRefreshListener FListener;
    const TRefreshMode FMode;
    const bool FFetchesRates = RatesFetchDue(FConfig, FNow, FMode);

    std::mutex FMutex;
    std::condition_variable FEndedSignal;
    bool FListening = false;
    bool FEnded = false;
    QString FFault;
    std::vector<TDataKind> FEndedFetches; // the kinds whose fetch is over
    std::vector<TSourceCheck> FChecks;
    std::vector<TDataKind> FUnheard; // files that arrived before Listen
    int FRunning;                    // workers not yet finished
    int FAwaited;                    // of them, those a start waits for
    // The one stop of both workers and their sessions: the threads' own
    // stops would be asked one at a time as each thread goes, and a worker
    // would go on fetching and writing while the close waits for the other.
    std::stop_source FStop;
    // Last: their threads start once the fields above are set, and are
    // joined before they go.
    std::jthread FThread;
    std::jthread FWorldThread;
    std::jthread FHistoryThread;
};

// Opens a document or address with the desktop; true when that worked.
// Parameters and the show command are accepted for the callers' sake only.
bool ShellOpen(const QString &document, const QString &parameters = QString(), int show = 1);

// The full path of a name, resolved against the current directory.
QString GetFullPath(const QString &name);
