#pragma once

#include "core/TSourceCheck.h"
#include "core/U_DateTime.h"
#include "core/U_RateHistory.h"
#include "online/U_HttpFetch.h"
#include "online/U_Refresh.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

class QObject;

// The central bank's history of its reference rates as XML: the daily
// feed's envelope with one dated Cube per business day, newest first.
namespace HistoryFeed {

// The largest 90-day body taken: a real one is some 75 KB.
inline constexpr qint64 MaxSize = 1024 * 1024;
// The largest whole-history body taken: a real one holds some 7,000 days of
// about 1,100 bytes (30 to 40 rates of some 36 bytes each), 7 to 8 MB.
inline constexpr qint64 WholeMaxSize = 32LL * 1024 * 1024;
// The deepest nesting a body may have: a real one nests four deep (the
// envelope, the outer Cube, a day, a rate).
inline constexpr int MaxDepth = 8;

} // namespace HistoryFeed

// The history of a body, or nothing when it is not a sane one (*fault says
// why): the feed's envelope (gesmes and eurofxref namespaces), no document
// type declaration, no element nested deeper than MaxDepth, read to its end,
// at most maxSize bytes; every day a real date, not before the bank's first
// day nor after tomorrow (today is the date in universal time), every rate a
// code of three capitals at a positive decimal of at most 20 characters
// (IsRateValue); a day listed twice takes both lists, but a code at two
// rates on one day refuses the body. At least one rate. Whole when its first
// day is the bank's first day.
std::optional<TRateHistory> ReadHistoryFeed(const QByteArray &body, QDate today, qint64 maxSize,
                                            QString *fault = nullptr);

// What a history body must be: at most HistoryFeed::MaxSize (WholeMaxSize
// for the whole history) and a sane history (ReadHistoryFeed) by today in
// universal time; whole, when asked for the whole history. It is laid over
// the kept history (MergeHistory) and turned into the kept text.
TBodyKind HistoryBody(QDate today, TRateHistory kept = {}, bool whole = false);

// The whole history's address: the 90-day one with "-hist-90d.xml" at its
// end replaced by "-hist.xml"; empty when it does not end so.
QString WholeHistoryUrl(const QString &historyUrl);

// Whether RefreshHistory fetches: the history's address is set, the kept
// history is due (HistoryNeedsRefresh; any age for a check) and its place
// may be replaced.
bool HistoryFetchDue(const TOnlineConfig &config, TInstant now,
                     TRefreshMode mode = TRefreshMode::Start);

// Fetches the 90-day history when HistoryFetchDue and keeps what a whole
// sane body gives laid over the kept history. A failed or refused fetch
// leaves the kept file as it was. True only when a fetch was made and its
// file kept. Reports the check as RefreshRates does: Newer when the
// history's last day is later than the kept one's (its day), Current when
// it is the same.
bool RefreshHistory(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                    TRefreshMode mode = TRefreshMode::Start);

// The whole history fetched on demand, on a thread of its own: its progress
// and its end are told to the receiver, on the receiver's thread. Only a
// whole, sane body is laid over the kept history and kept (Whole set).
// Cancel (or the destructor, which then waits) ends the transfer at once;
// a write under way is finished first.
class TWholeHistoryFetch
{
public:
    // Bytes received so far, and the bytes announced (-1: none announced).
    using TProgress = std::function<void(qint64 received, qint64 expected)>;
    // How the fetch ended (Source History); a cancelled one ends Skipped.
    using TEnded = std::function<void(const TSourceCheck &check)>;

    // Starts at once; without a thread to spare it ends Skipped at once.
    TWholeHistoryFetch(const TOnlineConfig &config, const TDownloadOptions &options,
                       QObject *receiver, TProgress progress, TEnded ended,
                       TWriteFile write = ReplaceFileContents);
    // Stops the transfer and waits for the thread; nothing is told after.
    ~TWholeHistoryFetch();
    TWholeHistoryFetch(const TWholeHistoryFetch &) = delete;
    TWholeHistoryFetch &operator=(const TWholeHistoryFetch &) = delete;

    // Stops the transfer; the end is still told, as Skipped.
    void Cancel() { FStop.request_stop(); }
    // Whether the thread has not yet told its end.
    bool Running() const { return !FDone.load(); }

private:
    void Execute();
    void Tell(std::function<void()> what);

    const TOnlineConfig FConfig;
    const TDownloadOptions FOptions;
    QObject *const FReceiver;
    const TProgress FProgress;
    const TEnded FEnded;
    const TWriteFile FWrite;
    std::atomic<bool> FDone{false};
    std::atomic<bool> FSilent{false}; // set by the destructor: tell nothing more
    std::stop_source FStop;
    // Last: it starts once the fields above are set.
    std::jthread FThread;
};
