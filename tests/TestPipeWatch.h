#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Stands by a named pipe while a test does what must never open it for
// reading. Should a reader still wait in open() after the grace, the watch
// opens the pipe for writing and closes it at once: that lets the open
// return and the read end, and the watch remembers it. So a reader that
// waits fails its test instead of hanging it.
class TPipeWatch
{
public:
    explicit TPipeWatch(const QString &pipe,
                        std::chrono::milliseconds grace = std::chrono::seconds(2))
        : FPipe(QFile::encodeName(pipe)), FThread([this, grace] { Watch(grace); })
    {
    }
    ~TPipeWatch() { Stop(); }
    TPipeWatch(const TPipeWatch &) = delete;
    TPipeWatch &operator=(const TPipeWatch &) = delete;

    // Ends the watch; true when some reader waited on the pipe and had to
    // be let go.
    bool Stop()
    {
        {
            const std::lock_guard lock(FMutex);
            FStopped = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
        return FLetGo;
    }

private:
    void Watch(std::chrono::milliseconds grace)
    {
        std::unique_lock lock(FMutex);
        if (FWake.wait_for(lock, grace, [this] { return FStopped; }))
            return;
        while (!FWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return FStopped; })) {
            // Without waiting: this opens only while a reader has it open.
            const int handle = ::open(FPipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (handle >= 0) {
                FLetGo = true;
                ::close(handle);
            }
        }
    }

    const QByteArray FPipe;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopped = false;
    std::atomic<bool> FLetGo{false};
    std::thread FThread; // last: it starts once the rest is made
};
