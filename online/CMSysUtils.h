#pragma once

#include "online/U_HttpFetch.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Fetches one address into one file on a worker thread; one worker serves
// one download. With an empty file name the body is kept in memory instead
// (Body()) and no file is written. The worker publishes ReturnValue (0 for success) before it
// sets Terminated, with release/acquire ordering, so a reader that sees
// Terminated set also sees the result.
class TDownload
{
public:
    // Stores the fields, then starts the thread, so Execute always sees them.
    TDownload(const QString &url, const QString &fileName,
              const TDownloadOptions &options = TDownloadOptions());
    ~TDownload();
    TDownload(const TDownload &) = delete;
    TDownload &operator=(const TDownload &) = delete;

    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Valid once Terminated() is true.
    int ReturnValue() const { return FReturnValue; }
    // The body fetched without a file name; valid once Terminated() is true.
    const QByteArray &Body() const { return FBody; }

    // Waits until the worker has finished or the time is up; true when it
    // has finished.
    bool WaitFor(std::chrono::milliseconds duration);

private:
    void Execute();
    void Terminate();

    QString FUrl;
    QString FFileName;
    TDownloadOptions FOptions;
    QByteArray FBody;
    int FReturnValue = -1;
    std::atomic<bool> FTerminated{false};
    std::mutex FMutex;
    std::condition_variable FFinished;
    std::thread FThread;
};

// Runs one download and waits for it while the application keeps handling
// its events; true when the file was fetched and written completely. A
// failed download leaves the file as it was.
bool DownloadFile(const QString &url, const QString &fileName,
                  const TDownloadOptions &options = TDownloadOptions());

// DownloadFile's wait, returning the download's result (FetchSucceeded or a
// failure that IsNoAnswer can tell apart). With an empty file name no file
// is written and the body is handed back in *body.
int RunDownload(const QString &url, const QString &fileName, const TDownloadOptions &options,
                QByteArray *body = nullptr);

// Opens a document or address with the desktop; true when that worked.
// Parameters and the show command are accepted for the callers' sake only.
bool ShellOpen(const QString &document, const QString &parameters = QString(), int show = 1);

// The full path of a name, resolved against the current directory.
QString GetFullPath(const QString &name);

// Up to count characters from the 1-based position start.
QString CopyCount(const QString &text, int start, int count);
// The characters from the 1-based position start to the end.
QString CopyFrom(const QString &text, int start);
// 1-based position of needle in text at or after start; 0 when absent.
// Without caseSensitive, ASCII letters match regardless of case.
int PosFrom(const QString &needle, const QString &text, int start, bool caseSensitive);
