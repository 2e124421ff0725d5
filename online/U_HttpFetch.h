#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// How a download fetches. The defaults suit the program; tests shorten the
// time-outs so that a dead server costs them a second, not a quarter minute.
struct TDownloadOptions
{
    // Giving up when no connection is made within this time.
    std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(10)};
    // Giving up when no data has arrived for this long, once connected.
    std::chrono::milliseconds StallTimeout{std::chrono::seconds(15)};
    // Redirects followed before giving up.
    int MaxRedirects = 5;
    // Checks the complete body before it may replace the target; empty
    // accepts any body.
    std::function<bool(const QByteArray &body)> Accept;
    // Turns the complete, accepted body into what the file receives; nothing
    // refuses the body as Accept does. Empty: the body as it came.
    std::function<std::optional<QByteArray>(const QByteArray &body)> Convert;
    // A PEM file of the authorities trusted for https in place of the
    // system's trust store. Empty, as the program always leaves it: the
    // system's store. Only tests set it, from code, so that nothing in the
    // environment can make a build trust another authority.
    QString CaFile;
};

// Fetches the address with an HTTP(S) GET into the file. The body goes to a
// new temporary file beside the target, which replaces the target only when
// the transfer completed with a 2xx status, delivered the whole announced
// length, passed Accept and, with Convert, was converted; otherwise the target
// is left as it was and the temporary file is removed. https verifies the
// server's certificate and host name; redirects stay on http and https, and
// never lead from https to plain http. Returns 0 on success, a libcurl error
// code or -1 otherwise. Blocks; runs on the download worker thread.
int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options);

// Loads and initialises libcurl once per process, on first use; safe to
// call from any thread, and waits for a load that PreloadHttp started. False
// when libcurl cannot be loaded: every download then fails.
bool InitialiseHttp();

// Starts loading libcurl on a background thread and returns at once, so that
// a start that will download has it ready by the time the first download
// begins. A start that fetches nothing never loads it. Call it from the
// main thread.
void PreloadHttp();
