#include "online/U_History.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "online/U_RateFeed.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The kept history is laid over and written by the 90 days' fetch (a
// start's or a check's) and by the whole history's, each on a thread of its
// own, and either may end while the other runs. Each reads the history it
// lays its days over only once its body has come, under this lock, and
// writes before it lets go, so that neither writes over what the other has
// just kept (a check ending after the whole history would otherwise put the
// part it found back).
std::mutex KeptHistoryLock;

bool IsCube(const QXmlStreamReader &reader)
{
    return reader.name() == QLatin1String("Cube")
           && reader.namespaceUri() == QLatin1String(RateFeed::CubeNamespace);
}

// A day's date as the feed writes it, exactly "YYYY-MM-DD"; invalid
// otherwise.
QDate FeedDay(QStringView text)
{
    bool shaped = text.size() == 10;
    for (qsizetype i = 0; shaped && i < text.size(); ++i)
        shaped = i == 4 || i == 7 ? text[i] == u'-' : text[i] >= u'0' && text[i] <= u'9';
    return shaped ? QDate::fromString(text.toString(), Qt::ISODate) : QDate();
}

// One rate of a day: the code's position in the code list and its value.
struct TDayRate
{
    int Code;
    double Rate;
};

} // namespace

std::optional<TRateHistory> ReadHistoryFeed(const QByteArray &body, QDate today, qint64 maxSize,
                                            QString *fault)
{
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    const QString notTheFeed = QStringLiteral("markup that is not the central bank's history");
    if (body.size() > maxSize)
        return refuse(QStringLiteral("a body larger than %1 bytes").arg(maxSize));

    QXmlStreamReader reader(body);
    QHash<QString, int> codeIndex;
    QStringList codes;
    std::map<qint64, std::vector<TDayRate>> days; // by Julian day
    std::vector<TDayRate> *day = nullptr;         // the day being read
    int depth = 0;
    int datedDepth = 0; // the depth of the day being read
    qsizetype rates = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Before the root element: no entity it declares is used yet.
        case QXmlStreamReader::EntityReference: return refuse(notTheFeed);
        case QXmlStreamReader::StartElement: {
            // The reader keeps every open element: a body nested deeper
            // than any history is refused before it costs more.
            if (++depth > HistoryFeed::MaxDepth)
                return refuse(QStringLiteral("markup nested more than %1 elements deep")
                                  .arg(HistoryFeed::MaxDepth));
            if (depth == 1) {
                if (reader.name() != QLatin1String("Envelope")
                    || reader.namespaceUri() != QLatin1String(RateFeed::EnvelopeNamespace))
                    return refuse(notTheFeed);
                break;
            }
            if (!IsCube(reader))
                break;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (day) {
                if (depth != datedDepth + 1)
                    break;
                // Latin-1 turns any other character into "?", which
                // neither rule takes.
                const QByteArray currency =
                    attributes.value(QLatin1String("currency")).toString().toLatin1();
                const QByteArray rateText =
                    attributes.value(QLatin1String("rate")).toString().toLatin1();
                const std::optional<double> rate = ReadHistoryRate(rateText);
                if (!IsRateCode(currency))
                    return refuse(QStringLiteral("a rate whose code is not three capitals"));
                if (!rate)
                    return refuse(QStringLiteral("%1 at a rate that is no positive decimal of at "
                                                 "most %2 characters")
                                      .arg(QString::fromLatin1(currency))
                                      .arg(MaxRateValueLength));
                const QString code = QString::fromLatin1(currency);
                auto found = codeIndex.constFind(code);
                if (found == codeIndex.constEnd()) {
                    if (codes.size() >= RateHistory::MaxCodes)
                        return refuse(
                            QStringLiteral("more than %1 codes").arg(RateHistory::MaxCodes));
                    found = codeIndex.insert(code, int(codes.size()));
                    codes.append(code);
                }
                day->push_back({found.value(), *rate});
                ++rates;
            } else if (attributes.hasAttribute(QLatin1String("time"))) {
                const QDate date = FeedDay(attributes.value(QLatin1String("time")));
                if (!date.isValid())
                    return refuse(QStringLiteral("a day whose date is no date"));
                if (date > today.addDays(1))
                    return refuse(QStringLiteral("a day dated %1, after tomorrow")
                                      .arg(date.toString(Qt::ISODate)));
                if (date < RateHistory::FirstDay())
                    return refuse(QStringLiteral("a day dated %1, before the bank's first")
                                      .arg(date.toString(Qt::ISODate)));
                day = &days[date.toJulianDay()];
                datedDepth = depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == datedDepth) {
                day = nullptr;
                datedDepth = 0;
            }
            --depth;
            break;
        default: break;
        }
    }
    // Read to the end: a body cut off after its last day is not taken.
    if (reader.hasError() || depth != 0)
        return refuse(notTheFeed);
    if (rates == 0)
        return refuse(QStringLiteral("no rate"));

    // The codes in order, and each day's rates at their places.
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> position(size_t(codes.size()));
    for (qsizetype i = 0; i < sorted.size(); ++i)
        position[size_t(codeIndex.value(sorted[i]))] = int(i);
    TRateHistory history(sorted);
    std::vector<double> row(size_t(sorted.size()));
    for (const auto &[julian, list] : days) {
        if (list.empty())
            continue; // a day without rates adds nothing
        std::fill(row.begin(), row.end(), std::numeric_limits<double>::quiet_NaN());
        for (const TDayRate &rate : list) {
            double &slot = row[size_t(position[size_t(rate.Code)])];
            // The same day listed twice must agree with itself.
            if (!std::isnan(slot) && slot != rate.Rate)
                return refuse(
                    QStringLiteral("%1 at two rates on %2")
                        .arg(codes[rate.Code], QDate::fromJulianDay(julian).toString(Qt::ISODate)));
            slot = rate.Rate;
        }
        history.Append(QDate::fromJulianDay(julian), row.data());
    }
    history.Whole = history.FirstDay() == RateHistory::FirstDay();
    return history;
}

namespace {

// The history of a fetched body, whole when asked for the whole history;
// nothing, and *fault, otherwise.
std::optional<TRateHistory> FetchedHistory(const QByteArray &body, QDate today, bool whole,
                                           QString *fault)
{
    std::optional<TRateHistory> fetched = ReadHistoryFeed(
        body, today, whole ? HistoryFeed::WholeMaxSize : HistoryFeed::MaxSize, fault);
    if (fetched && whole && !fetched->Whole) {
        *fault = QStringLiteral("a history that does not begin on %1, the bank's first day")
                     .arg(RateHistory::FirstDay().toString(Qt::ISODate));
        return std::nullopt;
    }
    return fetched;
}

} // namespace

TBodyKind HistoryBody(QDate today, TRateHistory kept, bool whole)
{
    return {whole ? HistoryFeed::WholeMaxSize : HistoryFeed::MaxSize,
            [today, whole, kept = std::move(kept)](QByteArray &body, TBodyEnd) {
                QString fault;
                const std::optional<TRateHistory> fetched =
                    FetchedHistory(body, today, whole, &fault);
                if (!fetched)
                    return fault;
                body = RateHistoryText(MergeHistory(kept, *fetched));
                return QString();
            }};
}

QString WholeHistoryUrl(const QString &historyUrl)
{
    const QLatin1String part("-hist-90d.xml");
    if (!historyUrl.endsWith(part))
        return QString();
    return historyUrl.left(historyUrl.size() - part.size()) + QStringLiteral("-hist.xml");
}

bool HistoryFetchDue(const TOnlineConfig &config, TInstant now, TRefreshMode mode)
{
    const TDataFile &file = config.Paths.History;
    return !config.HistoryUrl.isEmpty()
           && (mode == TRefreshMode::Check || HistoryNeedsRefresh(file.Read, now))
           && MayReplaceFile(file.Write);
}

bool RefreshHistory(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                    TRefreshMode mode)
{
    const TDataFile &file = config.Paths.History;
    constexpr TRateSource source = TRateSource::History;
    if (config.HistoryUrl.isEmpty() || !MayReplaceFile(file.Write))
        return session.Skip(source, now);
    if (!HistoryFetchDue(config, now, mode))
        return false;
    if (!session.MakeWriteFolder(file))
        return session.Skip(source, now);
    // The body comes as the fetched days in the kept form; the kept history
    // is read (only when due: a history of years costs a start some
    // milliseconds) once it has come, under the lock the write holds too.
    const std::optional<QByteArray> body =
        session.Fetch(config.HistoryUrl, HistoryBody(UtcDate(now)));
    const std::optional<TRateHistory> fetched =
        body ? ReadRateHistoryText(*body) : std::optional<TRateHistory>();
    if (!fetched) {
        session.Report(session.FailedFetch(source, now));
        return false;
    }
    const std::lock_guard lock(KeptHistoryLock);
    const TRateHistory kept = ReadRateHistoryFile(file.Read);
    const QDate keptLast = kept.LastDay();
    const TRateHistory merged = MergeHistory(kept, *fetched);
    // Its last day is later than the kept one's only when the bank's is.
    const QDate last = merged.LastDay();
    const bool newer = last.isValid() && (!keptLast.isValid() || last > keptLast);
    return KeepChecked(session, TDataKind::History, file.Write, RateHistoryText(merged),
                       session.Check(source, now,
                                     newer ? TCheckResult::Newer : TCheckResult::Current,
                                     newer ? last : keptLast));
}

namespace {

// Progress is told at most this often in bytes, so that a fast transfer
// does not flood the receiver's queue.
constexpr qint64 ProgressStep = 64 * 1024;

} // namespace

TWholeHistoryFetch::TWholeHistoryFetch(const TOnlineConfig &config, const TDownloadOptions &options,
                                       QObject *receiver, TProgress progress, TEnded ended,
                                       TWriteFile write)
    : FConfig(config), FOptions(options), FReceiver(receiver), FProgress(std::move(progress)),
      FEnded(std::move(ended)), FWrite(write ? std::move(write) : TWriteFile(ReplaceFileContents))
{
    try {
        FThread = std::jthread([this] { Execute(); });
    } catch (const std::system_error &) {
        FDone = true;
        TSourceCheck check;
        check.Source = TRateSource::History;
        check.When = Now();
        Tell([ended = FEnded, check] {
            if (ended)
                ended(check);
        });
    }
}

TWholeHistoryFetch::~TWholeHistoryFetch()
{
    FSilent = true;
    FStop.request_stop();
    if (FThread.joinable())
        FThread.join();
}

void TWholeHistoryFetch::Tell(std::function<void()> what)
{
    // The posted call holds copies, never this: it may run after the fetch
    // is gone, and a receiver gone by then drops it.
    if (!FSilent)
        QMetaObject::invokeMethod(FReceiver, std::move(what), Qt::QueuedConnection);
}

void TWholeHistoryFetch::Execute()
{
    TSourceCheck check;
    check.Source = TRateSource::History;
    check.Result = TCheckResult::Skipped;
    const TDataFile &file = FConfig.Paths.History;
    const QString url = WholeHistoryUrl(FConfig.HistoryUrl);
    try {
        if (!url.isEmpty() && MayReplaceFile(file.Write) && !FStop.stop_requested()) {
            TDownloadOptions options = FOptions;
            options.Stop = FStop.get_token();
            qint64 told = -ProgressStep;
            options.Progress = [this, &told](qint64 received, qint64 expected) {
                if (received - told < ProgressStep && received != expected)
                    return;
                told = received;
                Tell([progress = FProgress, received, expected] {
                    if (progress)
                        progress(received, expected);
                });
            };
            QString reason;
            std::optional<TRateHistory> fetched;
            const QDate today = UtcDate(Now());
            options.Body = {HistoryFeed::WholeMaxSize, [&](QByteArray &body, TBodyEnd) {
                                fetched = FetchedHistory(body, today, true, &reason);
                                return fetched ? QString() : reason;
                            }};
            QByteArray body;
            TFetchOutcome outcome;
            const int result = DownloadFile(url, options, body, &outcome);
            if (FStop.stop_requested()) {
                check.Result = TCheckResult::Skipped;
            } else if (result == FetchSucceeded && fetched) {
                // Laid over the history kept now, which a check may have
                // written while the body came.
                const std::lock_guard lock(KeptHistoryLock);
                const TRateHistory kept = ReadRateHistoryFile(file.Current());
                const TRateHistory merged = MergeHistory(kept, *fetched);
                check.Day = merged.LastDay();
                if (merged == kept)
                    check.Result = TCheckResult::Current;
                else if (file.MakeWriteFolder() && FWrite(file.Write, RateHistoryText(merged)))
                    check.Result = TCheckResult::Newer;
                else
                    check.Result = TCheckResult::NotKept;
            } else if (!reason.isEmpty()) {
                check.Result = TCheckResult::Refused;
                check.Reason = reason;
            } else {
                SetFailure(check, outcome);
            }
        }
    } catch (...) {
        // Out of memory for a history, say: nothing was written.
        check.Result = TCheckResult::NotKept;
    }
    check.When = Now();
    FDone = true;
    Tell([ended = FEnded, check] {
        if (ended)
            ended(check);
    });
}
