#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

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
// must hold of the whole body before it is kept. Each kind of file the
// program fetches (rates, counter, picture) is one of these, so a new kind
// of body is one more value, not one more download path.
struct TBodyKind
{
    // A body that grows past this fails the download as soon as it does;
    // nothing of it is kept.
    qint64 MaxSize = DefaultMaxBodySize;
    // Checks the complete body and may turn it into the bytes to keep (it
    // changes the body in place). It returns why the body is refused, which
    // fails the download, or an empty text to keep it. Empty keeps any body
    // as it came.
    std::function<QString(QByteArray &body)> Check;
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
    // The moment by which the whole download must be over, however slowly
    // the data comes; one that is not over by then fails unanswered.
    TClock::time_point Deadline = TClock::time_point::max();
    // Redirects followed before giving up.
    int MaxRedirects = 5;
    TBodyKind Body;
    // A PEM file of the authorities trusted for https in place of the
    // system's trust store. Empty, as the program always leaves it: the
    // system's store. Only tests set it, from code, so that nothing in the
    // environment can make a build trust another authority.
    QString CaFile;
    // Set by another thread, it ends the transfer under way within about
    // StopLatency and fails it; no file is written after that. The thread
    // that runs the downloads (TDownload) gives its own.
    const std::atomic<bool> *Stop = nullptr;
    // How a fetched body replaces its file; empty: ReplaceFileContents. A
    // test makes the disk slow by wrapping that.
    std::function<bool(const QString &fileName, const QByteArray &bytes)> Replace;
};

// The longest a transfer runs on once it is asked to stop.
inline constexpr std::chrono::milliseconds StopLatency{100};

// True when the download's stop flag is set.
inline bool StopRequested(const TDownloadOptions &options)
{
    return options.Stop && options.Stop->load(std::memory_order_acquire);
}

// The result of a download that succeeded; any other value is a failure (a
// libcurl error code, or FetchFailed).
inline constexpr int FetchSucceeded = 0;
inline constexpr int FetchFailed = -1;

// True for a failure for lack of an answer: the server (or the way to it)
// did not answer in time, as opposed to one that refused the connection or
// answered with an error.
bool IsNoAnswer(int result);

// True when the first character after an optional UTF-8 byte order mark
// that is not a blank, tab, line break or form feed is "<": the body is
// markup (a web page), whatever else it holds.
bool IsMarkup(const QByteArray &body);

// Fetches the address with an HTTP(S) GET into memory. Succeeds when the
// transfer completed with status 200 (after
// redirects; 206 and the other 2xx are no whole body), delivered the whole announced length
// within the body's cap and before the deadline, and the body passed its
// kind's check, and was not asked to stop (the options' Stop); body then
// holds the bytes to keep. https verifies the server's certificate and host
// name and takes TLS 1.2 or later; redirects stay on http and https, and
// once a step of the chain is https none leads down to plain http. Writes
// the outcome to OnlineLog. Blocks; runs on the download thread (TDownload).
int FetchBody(const QString &url, const TDownloadOptions &options, QByteArray &body);

// Loads and initialises libcurl once per process, on first use; safe to
// call from any thread, and waits for a load that PreloadHttp started. False
// when libcurl cannot be loaded: every download then fails.
bool InitialiseHttp();

// Starts loading libcurl on a background thread and returns at once, so that
// a start that will download has it ready by the time the first download
// begins. A start that fetches nothing never loads it. Call it from the
// main thread.
void PreloadHttp();
