#pragma once

#include <QLibrary>

#include <curl/curl.h>

#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

// libcurl, loaded at run time when the first download needs it: its few
// dozen libraries cost every start that fetches nothing otherwise.
class TCurlLibrary
{
public:
    // A library to try: a base name and, on Unix, its major version (-1 for
    // none).
    using TCandidate = std::pair<QString, int>;

    // The names tried for the process-wide library, in order.
    static std::vector<TCandidate> DefaultCandidates();

    // Loads the first candidate that loads and exports every function used
    // here, and initialises it (curl_global_init). Null when none does.
    static std::unique_ptr<TCurlLibrary> Open(const std::vector<TCandidate> &candidates);

    // The process-wide library, loaded once on first use from any thread;
    // null when libcurl cannot be loaded, and downloads then fail.
    static const TCurlLibrary *Instance();

    // Starts loading it on a background thread, joined at exit; call it from
    // the main thread, before the application object if need be.
    static void LoadInBackground();

    TCurlLibrary(const TCurlLibrary &) = delete;
    TCurlLibrary &operator=(const TCurlLibrary &) = delete;

    CURL *EasyInit() const { return FEasyInit(); }
    void EasyCleanup(CURL *handle) const { FEasyCleanup(handle); }
    template <typename T> CURLcode EasySetOpt(CURL *handle, CURLoption option, T value) const
    {
        return FEasySetOpt(handle, option, value);
    }
    template <typename T> CURLcode EasyGetInfo(CURL *handle, CURLINFO info, T *value) const
    {
        return FEasyGetInfo(handle, info, value);
    }

    // Runs one transfer to its end as curl_easy_perform does, waking at
    // least every wake interval so the progress function runs that often;
    // a stop wakes it at once and ends the transfer
    // (CURLE_ABORTED_BY_CALLBACK).
    CURLcode Perform(CURL *handle, int wakeMilliseconds, const std::stop_token &stop) const;

private:
    TCurlLibrary() = default;
    bool Resolve();

    QLibrary FLibrary;
    decltype(&curl_global_init) FGlobalInit = nullptr;
    decltype(&curl_easy_init) FEasyInit = nullptr;
    decltype(&curl_easy_cleanup) FEasyCleanup = nullptr;
    decltype(&curl_easy_setopt) FEasySetOpt = nullptr;
    decltype(&curl_easy_getinfo) FEasyGetInfo = nullptr;
    decltype(&curl_multi_init) FMultiInit = nullptr;
    decltype(&curl_multi_cleanup) FMultiCleanup = nullptr;
    decltype(&curl_multi_add_handle) FMultiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) FMultiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) FMultiPerform = nullptr;
    decltype(&curl_multi_poll) FMultiPoll = nullptr;
    decltype(&curl_multi_info_read) FMultiInfoRead = nullptr;
    decltype(&curl_multi_wakeup) FMultiWakeup = nullptr;
};
