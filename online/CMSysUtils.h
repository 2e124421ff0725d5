#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Fetches one address into one file on a worker thread. The worker publishes
// ReturnValue (0 for success) before it sets Terminated, so a reader that
// sees Terminated set also sees the result.
class TDownload
{
public:
    TDownload(const QString &url, const QString &fileName);
    ~TDownload();
    TDownload(const TDownload &) = delete;
    TDownload &operator=(const TDownload &) = delete;

    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    int ReturnValue() const { return FReturnValue; }

private:
    void Execute();
    void Terminate() { FTerminated.store(true, std::memory_order_release); }

    QString FUrl;
    QString FFileName;
    int FReturnValue = -1;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

// Runs one download and waits for it while the application keeps handling its
// events; true when the file was fetched and written completely.
bool DownloadFile(const QString &url, const QString &fileName);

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
int PosFrom(const QString &needle, const QString &text, int start, bool caseSensitive);
