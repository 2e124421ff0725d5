#include "online/U_Refresh.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"
#include "online/U_RateFeed.h"

#include <algorithm>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, const TDownloadOptions &options,
                                 TWriteFile write, TKept kept, TChecked checked)
    : FOptions(options), FStarted(TDownloadOptions::TClock::now()), FDeadline(FStarted + time),
      FWrite(std::move(write)), FKept(std::move(kept)), FChecked(std::move(checked))
{
}

TSourceCheck TRefreshSession::Check(TRateSource source, TInstant now, TCheckResult result,
                                    QDate day) const
{
    // The step's now is the refresh's start on the program's clock (which
    // tests set); the session's own clock measures how long it has run.
    const auto ran = TDownloadOptions::TClock::now() - FStarted;
    TSourceCheck check;
    check.Source = source;
    check.When = now + std::chrono::duration_cast<TInstant::duration>(ran);
    check.Result = result;
    check.Day = day;
    return check;
}

TSourceCheck TRefreshSession::FailedFetch(TRateSource source, TInstant now) const
{
    TSourceCheck check = Check(source, now, TCheckResult::NoConnection);
    SetFailure(check, FLastOutcome);
    return check;
}

void SetFailure(TSourceCheck &check, const TFetchOutcome &outcome)
{
    check.Result = TCheckResult::NoConnection;
    check.Status = 0;
    check.Reason.clear();
    switch (outcome.End) {
    case TFetchEnd::Fetched:
    case TFetchEnd::Stopped:
    case TFetchEnd::NoConnection: break;
    case TFetchEnd::TimedOut: check.Result = TCheckResult::TimedOut; break;
    case TFetchEnd::HttpStatus:
        check.Result = TCheckResult::HttpStatus;
        check.Status = outcome.Status;
        break;
    case TFetchEnd::Refused:
    case TFetchEnd::TooLarge:
        check.Result = TCheckResult::Refused;
        check.Reason = outcome.Reason;
        break;
    }
}

void TRefreshSession::Report(const TSourceCheck &check)
{
    if (Stopped())
        return;
    FLastCheck = check;
    if (FChecked)
        FChecked(check);
}

std::optional<QByteArray> TRefreshSession::Fetch(const QString &url, const TBodyKind &kind)
{
    // After a close no request begins.
    if (Stopped()) {
        FLastOutcome = {TFetchEnd::Stopped, 0, QString()};
        return std::nullopt;
    }
    if (FUnreachable) {
        FLastOutcome = {TFetchEnd::TimedOut, 0, QString()};
        return std::nullopt;
    }
    TDownloadOptions options = FOptions;
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    QByteArray body;
    const int result = DownloadFile(url, options, body, &FLastOutcome);
    if (IsNoAnswer(result))
        FUnreachable = true;
    if (result != FetchSucceeded)
        return std::nullopt;
    return body;
}

bool TRefreshSession::MakeWriteFolder(const TDataFile &file) const
{
    return !Stopped() && file.MakeWriteFolder();
}

bool TRefreshSession::Keep(TDataKind kind, const QString &fileName, const QByteArray &bytes)
{
    // A window that has closed waits for a write under way, but no new one
    // begins.
    if (Stopped())
        return false;
    if (!(FWrite ? FWrite(fileName, bytes) : ReplaceFileContents(fileName, bytes))) {
        qCDebug(OnlineLog).noquote() << "did not replace" << LogText(fileName);
        return false;
    }
    if (FKept)
        FKept(kind);
    return true;
}

TBodyKind RateFileBody(QDate today, QDate *day)
{
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates, even when a line of its script
    // reads like one ("var seconds = 5").
    return {RateFileMaxSize, [today, day](QByteArray &body, TBodyEnd end) {
                QString fault;
                std::optional<QByteArray> contents =
                    RateFileContents(body, today, end, &fault, day);
                if (contents)
                    body = *std::move(contents);
                return fault;
            }};
}

QString RateUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/ezb/c_rates.php");
}

QString RatesUrlOf(const TOnlineConfig &config)
{
    if (!config.RatesUrl.isEmpty())
        return config.RatesUrl;
    return config.ServerUrl.isEmpty() ? QString() : RateUrl(config.ServerUrl);
}

std::optional<QByteArray> RateFileContents(const QByteArray &body, QDate today, TBodyEnd end,
                                           QString *fault, QDate *feedDay)
{
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    // Markup is never a rate file, but the feed is markup of a known form.
    std::optional<QByteArray> contents = body;
    if (IsMarkup(body)) {
        QString why;
        contents = RateFeedToRateText(body, today, &why, feedDay);
        if (!contents)
            return refuse(why);
    }
    // The feed's lines meet the same rule as a rate file's: what the table
    // cannot read back must not replace what it can.
    const QString why = RateTextFault(*contents, end);
    if (!why.isEmpty())
        return refuse(QStringLiteral("not a rate file: ") + why);
    return contents;
}

// Writes what a check brought and reports how it ended: a body that could
// not be written is NotKept, whatever it held.
bool KeepChecked(TRefreshSession &session, TDataKind kind, const QString &fileName,
                 const QByteArray &bytes, const TSourceCheck &check)
{
    const bool kept = session.Keep(kind, fileName, bytes);
    if (kept) {
        session.Report(check);
    } else {
        TSourceCheck failed = check;
        failed.Result = TCheckResult::NotKept;
        session.Report(failed);
    }
    return kept;
}

bool RatesFetchDue(const TOnlineConfig &config, TInstant now, TRefreshMode mode)
{
    const TDataFile &file = config.Paths.Rates;
    return (mode == TRefreshMode::Check || RatesNeedRefresh(file.Read, now))
           && MayReplaceFile(file.Write) && !RatesUrlOf(config).isEmpty();
}

namespace {

// The bytes of the kept file, or nothing when there is none to compare
// with (missing, no regular file, unreadable or too large).
std::optional<QByteArray> KeptBytes(const QString &path, qint64 maxSize)
{
    try {
        return ReadRegularFile(path, maxSize, QStringLiteral("%1 %2"));
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool RefreshRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                  TRefreshMode mode)
{
    const TDataFile &file = config.Paths.Rates;
    constexpr TRateSource source = TRateSource::CentralBank;
    if (RatesUrlOf(config).isEmpty() || !MayReplaceFile(file.Write))
        return session.Skip(source, now);
    if (!RatesFetchDue(config, now, mode))
        return false;
    if (!session.MakeWriteFolder(file))
        return session.Skip(source, now);
    // A feed's date is a day in universal time.
    const QDate today = UtcDate(now);
    QDate feedDay;
    const std::optional<QByteArray> body =
        session.Fetch(RatesUrlOf(config), RateFileBody(today, &feedDay));
    if (!body) {
        session.Report(session.FailedFetch(source, now));
        return false;
    }
    // The rate file holds no day of its own: rates in its form are today's.
    const QDate day = feedDay.isValid() ? feedDay : today;
    const bool same = KeptBytes(file.Read, RateFileMaxSize) == *body;
    // The same rates are written again all the same: the file's date is
    // when they were last found current, and its eight hours start anew.
    return KeepChecked(
        session, TDataKind::Rates, file.Write, *body,
        session.Check(source, now, same ? TCheckResult::Current : TCheckResult::Newer, day));
}

TBodyKind WorldRatesBody(QDate today, TWorldTable kept)
{
    return {WorldRates::MaxSize, [today, kept = std::move(kept)](QByteArray &body, TBodyEnd) {
                QString fault;
                std::optional<QByteArray> contents = WorldRatesContents(body, today, &fault, kept);
                if (!contents)
                    return fault.isEmpty() ? QStringLiteral("not the UN's rates") : fault;
                body = *std::move(contents);
                return QString();
            }};
}

bool RefreshWorldRates(const TOnlineConfig &config, TInstant now, TRefreshSession &session,
                       TRefreshMode mode)
{
    const TDataFile &file = config.Paths.WorldRates;
    constexpr TRateSource source = TRateSource::World;
    if (config.WorldRatesUrl.isEmpty() || !MayReplaceFile(file.Write))
        return session.Skip(source, now);
    std::optional<TWorldTable> kept =
        mode == TRefreshMode::Check ? ReadWorldRatesFile(file.Read) : WorldTableDue(file.Read, now);
    if (!kept)
        return false;
    if (!session.MakeWriteFolder(file))
        return session.Skip(source, now);
    const QDate keptNewest = kept->Newest;
    const std::optional<QByteArray> body =
        session.Fetch(config.WorldRatesUrl, WorldRatesBody(UtcDate(now), *std::move(kept)));
    if (!body) {
        session.Report(session.FailedFetch(source, now));
        return false;
    }
    // The body is the kept table with the fetched one laid over it: its
    // newest day is later than the kept one's only when the UN's is.
    const std::optional<TWorldTable> table = ReadWorldTableText(*body);
    const QDate newest = table ? table->Newest : QDate();
    const bool newer = newest.isValid() && (!keptNewest.isValid() || newest > keptNewest);
    return KeepChecked(session, TDataKind::WorldRates, file.Write, *body,
                       session.Check(source, now,
                                     newer ? TCheckResult::Newer : TCheckResult::Current,
                                     newer ? newest : keptNewest));
}
