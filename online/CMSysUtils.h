#pragma once

#include "online/U_HttpFetch.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The thread that runs a start's downloads: it runs one job, which makes
// its fetches itself (DownloadFile) with the options it is handed, and then
// ends. Terminate asks it to stop: the transfer under way ends within about
// StopLatency, and the job's later fetches fail at once. The object waits
// for its thread when it is destroyed, after asking it to stop, so no
// download outlives its owner. The thread publishes its end (Finished)
// under a lock, so a waiter that sees it also sees all the job did.
class TDownload
{
public:
    using TJob = std::function<void(const TDownloadOptions &options)>;

    // Starts the thread. The job gets the options with this thread's stop
    // flag in them. Without a thread to spare the job does not run, and the
    // download counts as finished at once.
    TDownload(const TDownloadOptions &options, TJob job);
    ~TDownload();
    TDownload(const TDownload &) = delete;
    TDownload &operator=(const TDownload &) = delete;

    // Asks the thread to stop; returns at once. Safe from any thread.
    void Terminate();
    // True once Terminate was called.
    bool Terminated() const { return FStop.load(std::memory_order_acquire); }

    // True once the job has ended.
    bool Finished();
    // Waits until the job has ended or the moment has come; true when it
    // has ended.
    bool WaitUntil(std::chrono::steady_clock::time_point moment);

private:
    void Execute();

    TDownloadOptions FOptions;
    TJob FJob;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::condition_variable FFinishedSignal;
    bool FFinished = false;
    std::thread FThread;
};

// Fetches the address (FetchBody) on the calling thread. With a file name
// the body then replaces the file whole (the options' Replace, or
// ReplaceFileContents), unless the download was asked to stop meanwhile; a
// failure leaves the file as it was. Without one the body is handed back in
// *body. Returns FetchSucceeded, or the failure (IsNoAnswer tells a server
// that did not answer from one that refused).
int DownloadFile(const QString &url, const QString &fileName, const TDownloadOptions &options,
                 QByteArray *body = nullptr);

// Opens a document or address with the desktop; true when that worked.
// Parameters and the show command are accepted for the callers' sake only.
bool ShellOpen(const QString &document, const QString &parameters = QString(), int show = 1);

// The full path of a name, resolved against the current directory.
QString GetFullPath(const QString &name);
