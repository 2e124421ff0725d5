#include "online/U_CurlLibrary.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::mutex CandidatesMutex;
std::vector<TCurlLibrary::TCandidate> Candidates = TCurlLibrary::DefaultCandidates();

std::vector<TCurlLibrary::TCandidate> CurrentCandidates()
{
    const std::lock_guard lock(CandidatesMutex);
    return Candidates;
}

std::atomic<bool> Started{false};
std::once_flag LoadOnce;
// Never freed: a library in use may not be unloaded while the process runs,
// and download threads may still hold it when static objects are destroyed.
const TCurlLibrary *Loaded = nullptr;

const TCurlLibrary *LoadProcessLibrary()
{
    Started.store(true);
    std::call_once(LoadOnce, [] { Loaded = TCurlLibrary::Open(CurrentCandidates()).release(); });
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

void TCurlLibrary::SetCandidates(std::vector<TCandidate> candidates)
{
    const std::lock_guard lock(CandidatesMutex);
    Candidates = std::move(candidates);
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
           && ResolveInto(FLibrary, "curl_easy_perform", FEasyPerform)
           && ResolveInto(FLibrary, "curl_easy_getinfo", FEasyGetInfo);
}

const TCurlLibrary *TCurlLibrary::Instance()
{
    return LoadProcessLibrary();
}

bool TCurlLibrary::LoadStarted()
{
    return Started.load();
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
            Started.store(true);
            static TLoaderThread loader;
            loader.Thread = std::thread(&LoadProcessLibrary);
        });
    } catch (const std::system_error &) {
        // No thread to spare: the first download loads the library itself.
    }
}
