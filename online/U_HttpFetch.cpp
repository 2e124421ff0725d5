#include "online/U_HttpFetch.h"

#include "BuildConfig.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

struct TCurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};

// Where libcurl's write callback puts the body.
struct TSink
{
    QSaveFile *File = nullptr;
    QByteArray *Body = nullptr;  // kept only when the body must be checked
    curl_off_t Written = 0;
};

// Watches for a transfer that has fallen silent. libcurl's own low-speed
// limit averages over several seconds, so a trickle that stops late is
// caught late; this measures the time since the last byte arrived.
struct TStallWatch
{
    using TClock = std::chrono::steady_clock;
    std::chrono::milliseconds Limit;
    // Before the first byte the connection may still be under way, which
    // the connect time-out governs.
    std::chrono::milliseconds FirstLimit;
    TClock::time_point LastData = TClock::now();
    curl_off_t Received = 0;
};

int CheckProgress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<TStallWatch *>(user);
    const auto now = TStallWatch::TClock::now();
    if (received != watch->Received) {
        watch->Received = received;
        watch->LastData = now;
        return 0;
    }
    const auto limit = watch->Received == 0 ? watch->FirstLimit : watch->Limit;
    return now - watch->LastData > limit ? 1 : 0;  // non-zero aborts
}

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const qint64 length = qint64(size * count);
    // A short write (a full disk) makes libcurl abort the transfer.
    if (sink->File->write(data, length) != length)
        return 0;
    if (sink->Body)
        sink->Body->append(data, length);
    sink->Written += length;
    return size_t(length);
}

bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

} // namespace

void InitialiseHttp()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options)
{
    InitialiseHttp();

    // QSaveFile writes beside the target and renames over it only on commit;
    // a save file that is not committed removes its temporary file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return -1;

    const std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        return -1;

    QByteArray body;
    TSink sink{&file, options.Accept ? &body : nullptr, 0};
    const QByteArray address = url.toUtf8();
    CURL *handle = curl.get();

    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, long(options.MaxRedirects));
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The window thread has its own signal handling; libcurl must not
    // install any (its resolver time-out would otherwise use SIGALRM).
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeout.count()));
    TStallWatch watch{options.StallTimeout, options.ConnectTimeout + options.StallTimeout};
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Vallumo/" VALLUMO_VERSION);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK)
        return int(result);

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccessStatus(status))
        return -1;
    // libcurl reports a body shorter than its Content-Length as an error
    // already; this also catches a length it did not enforce.
    curl_off_t announced = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && announced != sink.Written)
        return -1;
    if (options.Accept && !options.Accept(body))
        return -1;

    return file.commit() ? 0 : -1;
}
