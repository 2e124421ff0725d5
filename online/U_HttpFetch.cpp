#include "online/U_HttpFetch.h"

#include "BuildConfig.h"
#include "core/U_LocalFile.h"
#include "online/U_CurlLibrary.h"

#include <QFile>
#include <QScopeGuard>

#include <stop_token>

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
    std::stop_token Stop;
    const std::function<void(qint64, qint64)> *Progress = nullptr;
};

int CheckProgress(void *user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<TStallWatch *>(user);
    if (watch->Stop.stop_requested())
        return 1; // non-zero aborts
    const auto now = TStallWatch::TClock::now();
    if (received != watch->Received) {
        watch->Received = received;
        watch->LastData = now;
        if (watch->Progress && *watch->Progress)
            (*watch->Progress)(qint64(received), expected > 0 ? qint64(expected) : -1);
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

// Whether the last response's body is framed by chunks; a new status line
// (a redirect's, an interim 100) starts afresh.
size_t ReadHeader(char *data, size_t size, size_t count, void *user)
{
    auto *chunked = static_cast<bool *>(user);
    const QByteArrayView line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/"))
        *chunked = false;
    else if (line.size() > 18
             && QByteArrayView(line.first(18)).compare("transfer-encoding:", Qt::CaseInsensitive)
                    == 0)
        *chunked =
            *chunked
            || QByteArray(line.sliced(18).data(), line.size() - 18).toLower().contains("chunked");
    return size * count;
}

// Only a whole body is a body to keep: 206 is a part of one, and the other
// 2xx codes bring none.
bool IsSuccessStatus(long status)
{
    return status == 200;
}

// libcurl fails a transfer that ends before its declared length or its last
// chunk, and HTTP/2 and later frame every body: only an HTTP/1 body with
// neither ends by the close alone.
TBodyEnd BodyEnd(const TCurlLibrary *curl, CURL *handle, curl_off_t announced, bool chunked)
{
    long version = 0;
    curl->EasyGetInfo(handle, CURLINFO_HTTP_VERSION, &version);
    const bool framed = version >= CURL_HTTP_VERSION_2_0;
    return announced >= 0 || chunked || framed ? TBodyEnd::Declared : TBodyEnd::Closed;
}

bool IsHttps(const QString &url)
{
    return url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

const QString CutShort = QStringLiteral("the answer broke off before its end");

// What a transfer that libcurl failed comes to for the user: by libcurl's
// code alone, since its text may name the host.
TFetchOutcome FailedTransfer(CURLcode code, bool tooLarge, qint64 maxSize, long status)
{
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return {TFetchEnd::TooLarge, 0, QStringLiteral("the body grew past %1 bytes").arg(maxSize)};
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: return {TFetchEnd::HttpStatus, int(status), QString()};
    case CURLE_OPERATION_TIMEDOUT: return {TFetchEnd::TimedOut, 0, QString()};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return {TFetchEnd::NoConnection, 0, QString()};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: return {TFetchEnd::Refused, 0, CutShort};
    default:
        return {TFetchEnd::Refused, 0,
                QStringLiteral("the answer could not be read (libcurl error %1)").arg(int(code))};
    }
}

} // namespace

QString LogText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
        if (control) {
            shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        } else if (c == u'\\') {
            shown += QLatin1String("\\\\");
        } else if (const QChar::Category kind = QChar::category(c);
                   kind == QChar::Other_Format || kind == QChar::Separator_Line
                   || kind == QChar::Separator_Paragraph || QChar::isSurrogate(c)) {
            // Surrogates are written one by one too: a lone one is no
            // character, and an invisible character may hide behind a pair.
            // A line or paragraph separator would break the log's line.
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            shown += text[i];
        }
    }
    return shown;
}

namespace {

// Where the address's authority (user, password, host) begins; -1 when it
// has none.
qsizetype AuthorityStart(const QString &url)
{
    // A scheme is a letter and then letters, digits, "+", "-" or ".": a
    // "://" further on belongs to the path or the query.
    qsizetype scheme = 0;
    while (scheme < url.size() && url[scheme].unicode() < 128
           && (url[scheme].isLetter()
               || (scheme > 0
                   && (url[scheme].isDigit() || url[scheme] == u'+' || url[scheme] == u'-'
                       || url[scheme] == u'.'))))
        ++scheme;
    if (scheme > 0 && QStringView(url).sliced(scheme).startsWith(QLatin1String("://")))
        return scheme + 3;
    if (url.startsWith(QLatin1String("//")))
        return 2;
    if (url.startsWith(u'/') || url.startsWith(u'?') || url.startsWith(u'#'))
        return -1;
    return 0;
}

// The address with its user, password, query and fragment replaced, its
// characters as they were.
QString HiddenAddress(const QString &url)
{
    // Split by hand, not by a URL parser: an address a server sent may be
    // anything, and what it holds must not reach the log in any form.
    QString shown = url;
    // Without a scheme libcurl takes the address as host and path, so
    // "user:secret@host/path" carries credentials too; only a reference that
    // starts with its path, query or fragment has no authority.
    const qsizetype authority = AuthorityStart(shown);
    qsizetype end = std::max<qsizetype>(authority, 0);
    while (end < shown.size() && shown[end] != u'/' && shown[end] != u'?' && shown[end] != u'#')
        ++end;
    if (authority >= 0) {
        const qsizetype at = shown.lastIndexOf(u'@', end - 1);
        if (at >= authority) {
            shown.replace(authority, at - authority, QStringLiteral("***"));
            end -= at - authority - 3;
        }
    }
    // The fragment first, so that the query's end stays where it is.
    const qsizetype fragment = shown.indexOf(u'#', end);
    if (fragment >= 0)
        shown = shown.left(fragment + 1) + QStringLiteral("***");
    const qsizetype query = shown.indexOf(u'?', end);
    if (query >= 0) {
        const qsizetype queryEnd = fragment >= 0 ? shown.indexOf(u'#', query) : shown.size();
        shown.replace(query + 1, queryEnd - query - 1, QStringLiteral("***"));
    }
    return shown;
}

} // namespace

QString LogAddress(const QString &url)
{
    return LogText(HiddenAddress(url));
}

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
    // A page saved by an editor often begins with a byte order mark.
    const QByteArrayView text =
        body.startsWith("\xEF\xBB\xBF") ? QByteArrayView(body).sliced(3) : QByteArrayView(body);
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return c == '<';
    }
    return false;
}

Q_LOGGING_CATEGORY(OnlineLog, "vallumo.online", QtWarningMsg)

int DownloadFile(const QString &url, const TDownloadOptions &options, QByteArray &body,
                 TFetchOutcome *told)
{
    body.clear();
    int result = FetchFailed;
    // What the user may be told: never the address, nor libcurl's text,
    // which may name the host.
    TFetchOutcome ending;
    const auto tell = [&](TFetchEnd end, QString reason = QString(), int status = 0) {
        ending = {end, status, std::move(reason)};
    };
    const auto report = qScopeGuard([&] {
        if (told)
            *told = ending;
    });
    QString outcome; // what became of it, for the log
    // The address may carry a password or a token, and the outcome holds
    // text from the server (libcurl's report of its answer, say).
    const auto log = qScopeGuard([&] {
        qCDebug(OnlineLog).noquote() << (result == FetchSucceeded ? "fetched" : "failed to fetch")
                                     << LogAddress(url) << "-" << LogText(outcome);
    });
    const TCurlLibrary *curl = TCurlLibrary::Instance();
    if (!curl) {
        outcome = QStringLiteral("libcurl cannot be loaded");
        tell(TFetchEnd::NoConnection);
        return result = FetchFailed;
    }
    const std::unique_ptr<CURL, TCurlDeleter> owner(curl->EasyInit(), TCurlDeleter{curl});
    if (!owner) {
        outcome = QStringLiteral("libcurl gave no handle");
        tell(TFetchEnd::NoConnection);
        return result = FetchFailed;
    }
    CURL *handle = owner.get();
    // Each option matters (a cap, a check, a time-out): one the library
    // refuses fails the download rather than leave it unchecked.
    int refusedOption = -1;
    const auto set = [&](CURLoption option, auto value) {
        if (curl->EasySetOpt(handle, option, value) != CURLE_OK && refusedOption < 0)
            refusedOption = int(option);
    };

    TSink sink{&body, options.Body.MaxSize, false};
    TStallWatch watch{.Limit = options.StallTimeout,
                      .FirstLimit = options.ConnectTimeout + options.StallTimeout,
                      .Stop = options.Stop,
                      .Progress = &options.Progress};
    char errorText[CURL_ERROR_SIZE] = {};
    set(CURLOPT_ERRORBUFFER, static_cast<char *>(errorText));
    set(CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // The library is found at run time and may be older than these headers:
    // one that does not know the option fetches nothing rather than some
    // other protocol.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
#else
    set(CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Redirects are followed here, step by step, so that every step of a
    // chain is seen: once a step was https, none may lead to plain http,
    // where anyone on the way could answer.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_FAILONERROR, 1L);
    // The server's certificate must lead to an authority of the system's
    // trust store (libcurl's own default, the store the set-up installs) and
    // name the host, over TLS 1.2 or later.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const QByteArray caFile = QFile::encodeName(options.CaFile);
    if (!caFile.isEmpty()) {
        set(CURLOPT_CAINFO, caFile.constData());
        set(CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }
    // The window thread has its own signal handling; libcurl must not
    // install any (its resolver time-out would otherwise use SIGALRM).
    set(CURLOPT_NOSIGNAL, 1L);
    // A body announced as larger than the cap is refused before it comes.
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.Body.MaxSize));
    set(CURLOPT_XFERINFOFUNCTION, &CheckProgress);
    set(CURLOPT_XFERINFODATA, &watch);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_USERAGENT, "Vallumo/" VALLUMO_VERSION);
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, &sink);
    bool chunked = false;
    set(CURLOPT_HEADERFUNCTION, &ReadHeader);
    set(CURLOPT_HEADERDATA, &chunked);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A stop must not wait for a name lookup that gets no answer: with this
    // the clean-up leaves libcurl's resolver thread behind instead of
    // joining it. A library too old for it is still used; a close during a
    // lookup then lasts as long as the lookup.
    if (curl->EasySetOpt(handle, CURLOPT_QUICK_EXIT, 1L) != CURLE_OK)
        qCDebug(OnlineLog) << "libcurl cannot leave a name lookup behind";
#endif

    using TClock = TDownloadOptions::TClock;
    const bool hasDeadline = options.Deadline != TClock::time_point::max();
    QString address = url;
    bool secure = false; // a step of the chain was https
    for (int redirects = 0;; ++redirects) {
        const bool https = IsHttps(address);
        if (secure && !https) {
            outcome = QStringLiteral("a redirect from https to plain http (%1)")
                          .arg(HiddenAddress(address));
            tell(TFetchEnd::Refused, QStringLiteral("a redirect from https to plain http"));
            return result = FetchFailed;
        }
        secure = https;
        std::chrono::milliseconds connectTimeout = options.ConnectTimeout;
        if (hasDeadline) {
            const auto timeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                options.Deadline - TClock::now());
            if (timeLeft.count() <= 0) {
                outcome = QStringLiteral("no time left");
                tell(TFetchEnd::TimedOut);
                return result = CURLE_OPERATION_TIMEDOUT;
            }
            connectTimeout = std::min(connectTimeout, timeLeft);
            set(CURLOPT_TIMEOUT_MS, long(timeLeft.count()));
        }
        set(CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout.count()));
        const QByteArray encoded = address.toUtf8();
        set(CURLOPT_URL, encoded.constData());
        if (refusedOption >= 0) {
            outcome = QStringLiteral("libcurl refused option %1").arg(refusedOption);
            tell(TFetchEnd::NoConnection);
            return result = FetchFailed;
        }

        body.clear();
        sink.TooLarge = false;
        watch.LastData = TStallWatch::TClock::now();
        watch.Received = 0;
        watch.Stalled = false;
        errorText[0] = '\0';
        if (StopRequested(options)) {
            outcome = QStringLiteral("stopped");
            tell(TFetchEnd::Stopped);
            return result = FetchFailed;
        }
        chunked = false;
        const CURLcode performed =
            curl->Perform(handle, int(StallCheckInterval.count()), options.Stop);
        if (performed != CURLE_OK) {
            body.clear();
            const QString detail =
                errorText[0] ? QString::fromLocal8Bit(errorText) : QStringLiteral("no detail");
            if (StopRequested(options)) {
                outcome = QStringLiteral("stopped");
                tell(TFetchEnd::Stopped);
                return result = FetchFailed;
            }
            // The stall watch's abort is a time-out like libcurl's own.
            if (performed == CURLE_ABORTED_BY_CALLBACK && watch.Stalled) {
                outcome = QStringLiteral("no data for too long");
                tell(TFetchEnd::TimedOut);
                return result = CURLE_OPERATION_TIMEDOUT;
            }
            outcome = sink.TooLarge
                          ? QStringLiteral("the body grew past %1 bytes").arg(options.Body.MaxSize)
                          : QStringLiteral("libcurl error %1: %2").arg(int(performed)).arg(detail);
            long status = 0;
            if (performed == CURLE_HTTP_RETURNED_ERROR)
                curl->EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
            ending = FailedTransfer(performed, sink.TooLarge, options.Body.MaxSize, status);
            return result = int(performed);
        }

        long status = 0;
        curl->EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
        const char *location = nullptr;
        if (status >= 300 && status <= 399
            && curl->EasyGetInfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK
            && location) {
            if (redirects >= options.MaxRedirects) {
                body.clear();
                outcome = QStringLiteral("more than %1 redirects").arg(options.MaxRedirects);
                tell(TFetchEnd::Refused, outcome);
                return result = CURLE_TOO_MANY_REDIRECTS;
            }
            address = QString::fromUtf8(location);
            continue;
        }
        // libcurl reports a body shorter than its Content-Length as an error
        // already; this also catches a length it did not enforce.
        curl_off_t announced = -1;
        curl->EasyGetInfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (!IsSuccessStatus(status)) {
            outcome = QStringLiteral("status %1").arg(status);
            tell(TFetchEnd::HttpStatus, QString(), int(status));
        } else if (announced >= 0 && announced != body.size()) {
            outcome =
                QStringLiteral("%1 bytes announced, %2 received").arg(announced).arg(body.size());
            tell(TFetchEnd::Refused, CutShort);
        } else if (options.Body.Check) {
            outcome = options.Body.Check(body, BodyEnd(curl, handle, announced, chunked));
            tell(TFetchEnd::Refused, outcome);
        }
        if (!outcome.isEmpty()) {
            body.clear();
            return result = FetchFailed;
        }
        outcome = QStringLiteral("%1 bytes").arg(body.size());
        tell(TFetchEnd::Fetched);
        return result = FetchSucceeded;
    }
}
