#pragma once

#include "core/U_Rates.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <functional>
#include <stop_token>

// The online work's log: each fetch's address and outcome (libcurl's error
// text, or the check that refused the body), and a file that could not be
// replaced. Off by default; QT_LOGGING_RULES="vallumo.online.debug=true"
// turns it on.
Q_DECLARE_LOGGING_CATEGORY(OnlineLog)

// An address as the log shows it: its user and password, its query and its
// fragment (where tokens and keys travel) each replaced by "***", as in
// "https://***@host/path?***#***"; the rest passed through LogText.
QString LogAddress(const QString &url);

// Text as the log shows it: every control character (C0, DEL, C1), line or
// paragraph separator and invisible formatting one (the bidirectional
// overrides, say) written as "\x1b" or "\u202e", and a backslash as "\\",
// so that nothing a server sends can move the cursor, colour or rewrite a
// terminal, break a log line, or pass for something else.
QString LogText(const QString &text);

// The largest body a download takes when its kind names no smaller cap.
inline constexpr qint64 DefaultMaxBodySize = 8LL * 1024 * 1024;

// What a download expects to receive: how large the body may grow, and what
// must hold of the whole body before it is kept. Each kind of body the
// program fetches (rates, counter, picture) is one of these.
struct TBodyKind
{
    // A body that grows past this fails the download as soon as it does.
    qint64 MaxSize = DefaultMaxBodySize;
    // Checks the complete body, told how its end was known, and may turn it
    // into the bytes to keep; returns why it is refused, or empty to keep
    // it. Empty: any body is kept as it came.
    std::function<QString(QByteArray &body, TBodyEnd end)> Check;
};

// How a download fetches. The defaults suit the program; tests shorten the
// time-outs so that a dead server costs them a second, not a quarter minute.
struct TDownloadOptions
{
    using TClock = std::chrono::steady_clock;

    // Giving up when no connection is made within this time.
    std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(10)};
    // Giving up when no data has arrived for this long, once connected.
    std::chrono::milliseconds StallTimeout{std::chrono::seconds(15)};
    // The moment by which the whole download must be over.
    TClock::time_point Deadline = TClock::time_point::max();
    int MaxRedirects = 5;
    TBodyKind Body;
    // Authorities trusted for https in place of the system's store; only
    // tests set it, from code, so nothing in the environment can.
    QString CaFile;
    // A stop ends the transfer under way at once, in any phase, and fails it.
    std::stop_token Stop;
    // Told, on the download's thread, of the bytes of the body received so
    // far and the bytes it announced (-1 when it announced none), whenever
    // more came. Empty: nobody is told.
    std::function<void(qint64 received, qint64 expected)> Progress;
};

// The longest a transfer waits between looks at its stall watch.
inline constexpr std::chrono::milliseconds StallCheckInterval{100};

inline bool StopRequested(const TDownloadOptions &options)
{
    return options.Stop.stop_requested();
}

// The result of a download that succeeded; any other value is a failure (a
// libcurl error code, or FetchFailed).
inline constexpr int FetchSucceeded = 0;
inline constexpr int FetchFailed = -1;

// True for a failure for lack of an answer (nothing came in time), as
// opposed to a refused connection or an HTTP error.
bool IsNoAnswer(int result);

// True when the first character after an optional UTF-8 byte order mark
// that is not a blank, tab, line break or form feed is "<": the body is
// markup (a web page), whatever else it holds.
bool IsMarkup(const QByteArray &body);

// How a fetch ended, in terms a user can be told.
enum class TFetchEnd {
    Fetched,      // the body came whole and passed its check
    NoConnection, // no connection was made: refused, name unknown, no route, no TLS
    TimedOut,     // no answer in time: the connection, a stall or the deadline
    HttpStatus,   // the server answered with a status other than 200
    Refused,      // a body came, but its check (or the way it came) refused it
    TooLarge,     // the body grew past its cap
    Stopped,      // the refresh was stopped
};

// What a fetch came to. Reason never holds the address or any part of it:
// for Refused it is the check's reason or what was wrong with the answer.
struct TFetchOutcome
{
    TFetchEnd End = TFetchEnd::NoConnection;
    int Status = 0; // for HttpStatus
    QString Reason; // for Refused and TooLarge
};

// Fetches one address with an HTTP(S) GET into body; FetchSucceeded when it
// came whole with status 200 within its cap and deadline and passed its
// kind's check (docs/online.md gives the rules). Writes nothing to disk;
// logs its outcome to OnlineLog; *outcome (when given) says how it ended.
// Blocks; runs on the refresh's thread.
int DownloadFile(const QString &url, const TDownloadOptions &options, QByteArray &body,
                 TFetchOutcome *outcome = nullptr);

// Loads and initialises libcurl once per process, on first use; safe to
// call from any thread, and waits for a load that PreloadHttp started. False
// when libcurl cannot be loaded: every download then fails.
bool InitialiseHttp();

// Starts loading libcurl on a background thread and returns at once, so that
// a start that will download has it ready by the time the first download
// begins. A start that fetches nothing never loads it. Call it from the
// main thread.
void PreloadHttp();
