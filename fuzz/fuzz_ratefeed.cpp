// The central bank's daily feed as the refresh reads it: any bytes either
// give nothing or a rate text that may replace a rate file by the rule every
// rate body meets (RateTextFault), of "CODE=rate" lines that the rate table
// reads back line for line and converts with.
#include "core/U_Errors.h"
#include "core/U_Rates.h"
#include "online/U_RateFeed.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // The day of the corpus's feeds, so that their dates pass.
    static const QDate today(2026, 7, 6);
    const std::optional<QByteArray> text = RateFeedToRateText(body, today);
    if (!text)
        return 0;
    if (!RateTextFault(*text).isEmpty())
        abort();

    static const QRegularExpression line(
        QStringLiteral("\\A(?:[A-Z]{3}=[0-9]+(?:[.,][0-9]+)?\\r\\n)+\\z"));
    const QString lines = QString::fromLatin1(*text);
    if (!line.match(lines).hasMatch())
        abort();

    for (const auto &[euro, foreign, own] :
         {std::tuple{"EUR=1.00", u',', u'.'}, std::tuple{"EUR=1,00", u'.', u','}}) {
        const TRateList rates = MakeRateList(*text, QLatin1String(euro), foreign, own);
        if (rates.size() != text->count('\n') + 1)
            abort();
        for (qsizetype i = 1; i < rates.size(); ++i) {
            try {
                ConvertAmount(rates, QStringLiteral("EUR"), LineName(rates[i]), 1.0, own);
                ConvertAmount(rates, LineName(rates[i]), QStringLiteral("EUR"), 1.0, own);
            } catch (const TError &) {
                abort(); // every rate the feed gives must read as a number
            }
        }
    }
    return 0;
}
