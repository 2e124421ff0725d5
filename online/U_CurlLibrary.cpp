#include "online/U_CurlLibrary.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::once_flag LoadOnce;
// Never freed: a library in use may not be unloaded while the process runs,
// and download threads may still hold it when static objects are destroyed.
const TCurlLibrary *Loaded = nullptr;

const TCurlLibrary *LoadProcessLibrary()
{
    std::call_once(
        LoadOnce, [] { Loaded = TCurlLibrary::Open(TCurlLibrary::DefaultCandidates()).release(); });
    return Loaded;
}

// The background load's thread, joined at exit so that the process never
// ends under a thread that is still in the loader.
struct TLoaderThread
{
    std::thread Thread;
    ~TLoaderThread()
    {
        if (Thread.joinable())
            Thread.join();
    }
};

template <typename T> bool ResolveInto(QLibrary &library, const char *name, T &function)
{
    function = reinterpret_cast<T>(library.resolve(name));
    return function != nullptr;
}

} // namespace

std::vector<TCurlLibrary::TCandidate> TCurlLibrary::DefaultCandidates()
{
#ifdef Q_OS_WIN
    // The names of the usual Windows builds: curl's own 64-bit one, MSVC
    // package managers' and MinGW's.
    return {{QStringLiteral("libcurl-x64"), -1},
            {QStringLiteral("libcurl"), -1},
            {QStringLiteral("libcurl-4"), -1}};
#else
    return {{QStringLiteral("curl"), 4}, {QStringLiteral("curl"), -1}};
#endif
}

std::unique_ptr<TCurlLibrary> TCurlLibrary::Open(const std::vector<TCandidate> &candidates)
{
    for (const auto &[name, version] : candidates) {
        std::unique_ptr<TCurlLibrary> library(new TCurlLibrary);
        library->FLibrary.setFileNameAndVersion(name, version);
        if (library->FLibrary.load() && library->Resolve()
            && library->FGlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK)
            return library;
    }
    return nullptr;
}

bool TCurlLibrary::Resolve()
{
    return ResolveInto(FLibrary, "curl_global_init", FGlobalInit)
           && ResolveInto(FLibrary, "curl_easy_init", FEasyInit)
           && ResolveInto(FLibrary, "curl_easy_cleanup", FEasyCleanup)
           && ResolveInto(FLibrary, "curl_easy_setopt", FEasySetOpt)
           && ResolveInto(FLibrary, "curl_easy_getinfo", FEasyGetInfo)
           && ResolveInto(FLibrary, "curl_multi_init", FMultiInit)
           && ResolveInto(FLibrary, "curl_multi_cleanup", FMultiCleanup)
           && ResolveInto(FLibrary, "curl_multi_add_handle", FMultiAddHandle)
           && ResolveInto(FLibrary, "curl_multi_remove_handle", FMultiRemoveHandle)
           && ResolveInto(FLibrary, "curl_multi_perform", FMultiPerform)
           // libcurl 7.66 or later: unlike curl_multi_wait, it sleeps its
           // whole time even while there is no socket to watch yet.
           && ResolveInto(FLibrary, "curl_multi_poll", FMultiPoll)
           && ResolveInto(FLibrary, "curl_multi_info_read", FMultiInfoRead)
           // 7.68 or later: a stop wakes the wait at once.
           && ResolveInto(FLibrary, "curl_multi_wakeup", FMultiWakeup);
}

CURLcode TCurlLibrary::Perform(CURL *handle, int wakeMilliseconds,
                               const std::stop_token &stop) const
{
    CURLM *multi = FMultiInit();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (FMultiAddHandle(multi, handle) != CURLM_OK) {
        FMultiCleanup(multi);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_FAILED_INIT;
    {
        // Ended before the multi handle goes, so a late stop cannot reach it.
        const std::stop_callback wake(stop, [this, multi] { FMultiWakeup(multi); });
        for (;;) {
            if (stop.stop_requested()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (FMultiPerform(multi, &running) != CURLM_OK)
                break;
            if (running == 0) {
                int left = 0;
                while (const CURLMsg *message = FMultiInfoRead(multi, &left))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                        result = message->data.result;
                break;
            }
            // Returns early when a socket is ready or one of libcurl's own
            // timers is due.
            if (FMultiPoll(multi, nullptr, 0, wakeMilliseconds, nullptr) != CURLM_OK)
                break;
        }
    }
    FMultiRemoveHandle(multi, handle);
    FMultiCleanup(multi);
    return result;
}

const TCurlLibrary *TCurlLibrary::Instance()
{
    return LoadProcessLibrary();
}

void TCurlLibrary::LoadInBackground()
{
    static std::once_flag started;
    try {
        std::call_once(started, [] {
            // Qt takes the first thread that asks it for thread data for its
            // main thread. The loader creates a QObject (the QLibrary), so the
            // thread that starts it, which may come before the application
            // object, must ask first.
            QThread::currentThread();
            static TLoaderThread loader;
            loader.Thread = std::thread(&LoadProcessLibrary);
        });
    } catch (const std::system_error &) {
        // No thread to spare: the first download loads the library itself.
    }
}
