#include "online/U_HttpFetch.h"

#include "BuildConfig.h"
#include "online/U_CurlLibrary.h"

#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <memory>

namespace {

struct TCurlDeleter
{
    const TCurlLibrary *Curl;
    void operator()(CURL *handle) const { Curl->EasyCleanup(handle); }
};

// Where libcurl's write callback puts the body.
struct TSink
{
    QSaveFile *File = nullptr;
    QByteArray *Body = nullptr; // kept only when the body must be checked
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
    return now - watch->LastData > limit ? 1 : 0; // non-zero aborts
}

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const qint64 length = qint64(size * count);
    // A short write (a full disk) makes libcurl abort the transfer.
    if (sink->File && sink->File->write(data, length) != length)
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

bool IsHttps(const QString &url)
{
    return url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

} // namespace

bool InitialiseHttp()
{
    return TCurlLibrary::Instance() != nullptr;
}

void PreloadHttp()
{
    TCurlLibrary::LoadInBackground();
}

int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options)
{
    const TCurlLibrary *curl = TCurlLibrary::Instance();
    if (!curl)
        return -1;

    // QSaveFile writes beside the target and renames over it only on commit;
    // a save file that is not committed removes its temporary file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return -1;

    const std::unique_ptr<CURL, TCurlDeleter> owner(curl->EasyInit(), TCurlDeleter{curl});
    if (!owner)
        return -1;

    // A body that is converted goes to the file only once it is complete.
    QByteArray body;
    const bool keepBody = options.Accept || options.Convert;
    TSink sink{options.Convert ? nullptr : &file, keepBody ? &body : nullptr, 0};
    const QByteArray address = url.toUtf8();
    const bool https = IsHttps(url);
    CURL *handle = owner.get();

    curl->EasySetOpt(handle, CURLOPT_URL, address.constData());
    curl->EasySetOpt(handle, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // The library is found at run time and may be older than these headers:
    // one that does not know the options fetches nothing rather than follow
    // a redirect to some other protocol. What came over https is never
    // handed on to plain http, where anyone on the way could answer.
    const char *redirectProtocols = https ? "https" : "http,https";
    if (curl->EasySetOpt(handle, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK
        || curl->EasySetOpt(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols) != CURLE_OK)
        return -1;
#else
    const long redirectProtocols = https ? long(CURLPROTO_HTTPS)
                                         : long(CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl->EasySetOpt(handle, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    if (curl->EasySetOpt(handle, CURLOPT_REDIR_PROTOCOLS, redirectProtocols) != CURLE_OK)
        return -1;
#endif
    curl->EasySetOpt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl->EasySetOpt(handle, CURLOPT_MAXREDIRS, long(options.MaxRedirects));
    curl->EasySetOpt(handle, CURLOPT_FAILONERROR, 1L);
    // The server's certificate must lead to an authority of the system's
    // trust store (libcurl's own default, the store the set-up installs) and
    // name the host.
    if (curl->EasySetOpt(handle, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK
        || curl->EasySetOpt(handle, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK)
        return -1;
    const QByteArray caFile = QFile::encodeName(options.CaFile);
    if (!caFile.isEmpty()
        && (curl->EasySetOpt(handle, CURLOPT_CAINFO, caFile.constData()) != CURLE_OK
            || curl->EasySetOpt(handle, CURLOPT_CAPATH, static_cast<const char *>(nullptr))
                   != CURLE_OK))
        return -1;
    // The window thread has its own signal handling; libcurl must not
    // install any (its resolver time-out would otherwise use SIGALRM).
    curl->EasySetOpt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->EasySetOpt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeout.count()));
    TStallWatch watch{options.StallTimeout, options.ConnectTimeout + options.StallTimeout};
    curl->EasySetOpt(handle, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
    curl->EasySetOpt(handle, CURLOPT_XFERINFODATA, &watch);
    curl->EasySetOpt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->EasySetOpt(handle, CURLOPT_USERAGENT, "Vallumo/" VALLUMO_VERSION);
    curl->EasySetOpt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl->EasySetOpt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl->EasyPerform(handle);
    if (result != CURLE_OK)
        return int(result);

    long status = 0;
    curl->EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccessStatus(status))
        return -1;
    // libcurl reports a body shorter than its Content-Length as an error
    // already; this also catches a length it did not enforce.
    curl_off_t announced = -1;
    curl->EasyGetInfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && announced != sink.Written)
        return -1;
    if (options.Accept && !options.Accept(body))
        return -1;
    if (options.Convert) {
        const std::optional<QByteArray> contents = options.Convert(body);
        if (!contents || file.write(*contents) != contents->size())
            return -1;
    }

    return file.commit() ? 0 : -1;
}
