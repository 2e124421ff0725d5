#include "online/U_Refresh.h"

#include "main/U_LocalFile.h"
#include "main/U_Rates.h"
#include "online/CMSysUtils.h"
#include "online/U_DataFiles.h"
#include "online/U_RateFeed.h"

#include <algorithm>

TRefreshSession::TRefreshSession(std::chrono::milliseconds time, const TDownloadOptions &options)
    : FOptions(options), FDeadline(TDownloadOptions::TClock::now() + time)
{
}

bool TRefreshSession::Fetch(const QString &url, const QString &fileName, const TBodyKind &kind,
                            QByteArray *body)
{
    if (FUnreachable)
        return false;
    TDownloadOptions options = FOptions;
    options.Deadline = std::min(options.Deadline, FDeadline);
    options.Body = kind;
    const int result = RunDownload(url, fileName, options, body);
    if (IsNoAnswer(result))
        FUnreachable = true;
    return result == FetchSucceeded;
}

TBodyKind RateFileBody()
{
    // A captive network answers with its own page and status 200: such a
    // body must not replace good rates, even when a line of its script
    // reads like one ("var seconds = 5").
    return {RateFileMaxSize, [](QByteArray &body) {
                QString fault;
                std::optional<QByteArray> contents = RateFileContents(body, &fault);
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
    return config.RatesUrl.isEmpty() ? RateUrl(config.ServerUrl) : config.RatesUrl;
}

std::optional<QByteArray> RateFileContents(const QByteArray &body, QString *fault)
{
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    // Markup is never a rate file, but the feed is markup of a known form.
    std::optional<QByteArray> contents = body;
    if (IsMarkup(body)) {
        contents = RateFeedToRateText(body);
        if (!contents)
            return refuse(QStringLiteral("markup that is not the daily rate feed"));
    }
    // The feed's lines meet the same rule as a rate file's: what the table
    // cannot read back must not replace what it can.
    const QString why = RateTextFault(*contents);
    if (!why.isEmpty())
        return refuse(QStringLiteral("not a rate file: ") + why);
    return contents;
}

bool RatesNeedRefresh(const QString &rateFile, TDateTime now)
{
    return FileNeedsRefresh(rateFile, now);
}

bool RefreshRates(const TOnlineConfig &config, TDateTime now, TRefreshSession &session)
{
    const TDataFile file = ResolveDataFile(RateFilePath(config.ProgramFolder));
    if (!RatesNeedRefresh(file.Read, now) || !MayReplaceFile(file.Write) || !file.MakeWriteFolder())
        return false;
    return session.Fetch(RatesUrlOf(config), file.Write, RateFileBody());
}
