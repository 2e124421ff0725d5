// The central bank's daily feed as the refresh reads it: any bytes either
// give nothing or a rate text of "CODE=rate" lines that the rate table reads
// back line for line. A rate the table cannot use (too long a number) is the
// table's ordinary error, as with any rate file.
#include "main/U_Errors.h"
#include "main/U_Rates.h"
#include "online/U_RateFeed.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QByteArray> text = RateFeedToRateText(body);
    if (!text)
        return 0;

    static const QRegularExpression line(
        QStringLiteral("\\A(?:[A-Z]{3}=[0-9]+(?:\\.[0-9]+)?\\r\\n)+\\z"));
    const QString lines = QString::fromLatin1(*text);
    if (!line.match(lines).hasMatch())
        abort();

    const TRateList rates = MakeRateList(*text, QStringLiteral("EUR=1.00"), u',', u'.');
    if (rates.size() != text->count('\n') + 1)
        abort();
    for (qsizetype i = 1; i < rates.size(); ++i) {
        try {
            ConvertAmount(rates, QStringLiteral("EUR"), LineName(rates[i]), 1.0, u'.');
        } catch (const TError &) {
            abort(); // every rate the feed gives must read as a number
        }
    }
    return 0;
}
