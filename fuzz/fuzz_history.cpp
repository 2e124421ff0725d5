// The central bank's history as the refresh reads it, and the kept text as a
// start reads it: any bytes either give nothing or a history of codes of
// three capitals at rates that may be kept, days ascending, whose kept text
// reads back as the same history, byte for byte when written again.
#include "core/U_RateHistory.h"
#include "core/U_Rates.h"
#include "online/U_History.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckHistory(const TRateHistory &history)
{
    if (history.IsEmpty() || history.Codes().size() > RateHistory::MaxCodes
        || history.DayCount() > RateHistory::MaxDays)
        abort();
    for (const QString &code : history.Codes())
        if (!IsRateCode(code.toLatin1()))
            abort();
    for (qsizetype day = 0; day < history.DayCount(); ++day) {
        if (day > 0 && !(history.Day(day - 1) < history.Day(day)))
            abort();
        for (qsizetype code = 0; code < history.Codes().size(); ++code) {
            const double rate = history.Rate(day, code);
            if (!std::isnan(rate) && !IsKeptRate(rate))
                abort();
        }
    }
    const QByteArray text = RateHistoryText(history);
    const std::optional<TRateHistory> back = ReadRateHistoryText(text);
    if (!back || !(*back == history) || RateHistoryText(*back) != text)
        abort();
    // Every pair's series has a finite positive rate on each of its days.
    const TRateSeries series = PairSeries(history, history.Codes().front(), u"EUR");
    for (const TRatePoint &point : series.Points)
        if (!std::isfinite(point.Rate) || point.Rate <= 0)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // The day after the corpus's newest, so that its dates pass.
    static const QDate today(2020, 12, 11);
    if (const std::optional<TRateHistory> history =
            ReadHistoryFeed(body, today, HistoryFeed::MaxSize)) {
        CheckHistory(*history);
        if (history->Whole != (history->FirstDay() == RateHistory::FirstDay()))
            abort();
        CheckHistory(MergeHistory(*history, *history));
    }
    if (const std::optional<TRateHistory> kept = ReadRateHistoryText(body))
        CheckHistory(*kept);
    return 0;
}
