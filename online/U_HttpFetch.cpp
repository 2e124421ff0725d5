#include "online/U_HttpFetch.h"

#include "BuildConfig.h"
#include "online/U_CurlLibrary.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>

#include <chrono>
#include <memory>

namespace {

struct TCurlDeleter
{
    const TCurlLibrary *Curl;
    void operator()(CURL *handle) const { Curl->EasyCleanup(handle); }
};

// Where libcurl's write callback puts the body: memory, up to the cap.
struct TSink
{
    QByteArray *Body = nullptr;
    qint64 MaxSize = 0;
    bool TooLarge = false;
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
    bool Stalled = false;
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
    watch->Stalled = now - watch->LastData > limit;
    return watch->Stalled ? 1 : 0; // non-zero aborts
}

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const qint64 length = qint64(size * count);
    // Checked as the data comes, so an endless body costs no more than the
    // cap; returning short makes libcurl abort the transfer.
    if (length > sink->MaxSize - sink->Body->size()) {
        sink->TooLarge = true;
        return 0;
    }
    sink->Body->append(data, length);
    return size_t(length);
}

// Syncs a written file's data to the disk.
bool SyncToDisk(QFileDevice &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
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

bool IsNoAnswer(int result)
{
    return result == CURLE_OPERATION_TIMEDOUT;
}

bool IsMarkup(const QByteArray &body)
{
    for (const char c : body) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '<';
    }
    return false;
}

bool ReplaceFileContents(const QString &fileName, const QByteArray &bytes)
{
    // QSaveFile writes beside the target and renames over it only on commit;
    // one that is not committed removes its temporary file. Unbuffered, so
    // that a write the disk refuses fails here and not in a later flush
    // whose failure the commit would not see.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            file.cancelWriting();
            return false;
        }
        written += n;
    }
    // A file renamed into place before its data reached the disk can come
    // back empty after a crash.
    if (!file.flush() || !SyncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int FetchBody(const QString &url, const TDownloadOptions &options, QByteArray &body)
{
    body.clear();
    const TCurlLibrary *curl = TCurlLibrary::Instance();
    if (!curl)
        return FetchFailed;

    using TClock = TDownloadOptions::TClock;
    std::chrono::milliseconds connectTimeout = options.ConnectTimeout;
    std::chrono::milliseconds timeLeft{0};
    const bool hasDeadline = options.Deadline != TClock::time_point::max();
    if (hasDeadline) {
        timeLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(options.Deadline - TClock::now());
        if (timeLeft.count() <= 0)
            return CURLE_OPERATION_TIMEDOUT;
        connectTimeout = std::min(connectTimeout, timeLeft);
    }

    const std::unique_ptr<CURL, TCurlDeleter> owner(curl->EasyInit(), TCurlDeleter{curl});
    if (!owner)
        return FetchFailed;

    TSink sink{&body, options.Body.MaxSize, false};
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
        return FetchFailed;
#else
    const long redirectProtocols =
        https ? long(CURLPROTO_HTTPS) : long(CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl->EasySetOpt(handle, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    if (curl->EasySetOpt(handle, CURLOPT_REDIR_PROTOCOLS, redirectProtocols) != CURLE_OK)
        return FetchFailed;
#endif
    curl->EasySetOpt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl->EasySetOpt(handle, CURLOPT_MAXREDIRS, long(options.MaxRedirects));
    curl->EasySetOpt(handle, CURLOPT_FAILONERROR, 1L);
    // The server's certificate must lead to an authority of the system's
    // trust store (libcurl's own default, the store the set-up installs) and
    // name the host.
    if (curl->EasySetOpt(handle, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK
        || curl->EasySetOpt(handle, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK)
        return FetchFailed;
    const QByteArray caFile = QFile::encodeName(options.CaFile);
    if (!caFile.isEmpty()
        && (curl->EasySetOpt(handle, CURLOPT_CAINFO, caFile.constData()) != CURLE_OK
            || curl->EasySetOpt(handle, CURLOPT_CAPATH, static_cast<const char *>(nullptr))
                   != CURLE_OK))
        return FetchFailed;
    // The window thread has its own signal handling; libcurl must not
    // install any (its resolver time-out would otherwise use SIGALRM).
    curl->EasySetOpt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->EasySetOpt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout.count()));
    if (hasDeadline)
        curl->EasySetOpt(handle, CURLOPT_TIMEOUT_MS, long(timeLeft.count()));
    // A body announced as larger than the cap is refused before it comes.
    curl->EasySetOpt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.Body.MaxSize));
    TStallWatch watch{options.StallTimeout, options.ConnectTimeout + options.StallTimeout};
    curl->EasySetOpt(handle, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
    curl->EasySetOpt(handle, CURLOPT_XFERINFODATA, &watch);
    curl->EasySetOpt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->EasySetOpt(handle, CURLOPT_USERAGENT, "Vallumo/" VALLUMO_VERSION);
    curl->EasySetOpt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl->EasySetOpt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl->EasyPerform(handle);
    if (result != CURLE_OK) {
        body.clear();
        // The stall watch's abort is a time-out like libcurl's own.
        if (result == CURLE_ABORTED_BY_CALLBACK && watch.Stalled)
            return CURLE_OPERATION_TIMEDOUT;
        return int(result);
    }

    long status = 0;
    curl->EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reports a body shorter than its Content-Length as an error
    // already; this also catches a length it did not enforce.
    curl_off_t announced = -1;
    curl->EasyGetInfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (!IsSuccessStatus(status) || (announced >= 0 && announced != body.size())
        || (options.Body.Check && !options.Body.Check(body))) {
        body.clear();
        return FetchFailed;
    }
    return FetchSucceeded;
}

int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options)
{
    QByteArray body;
    const int result = FetchBody(url, options, body);
    if (result != FetchSucceeded)
        return result;
    return ReplaceFileContents(fileName, body) ? FetchSucceeded : FetchFailed;
}
