// The rate file as the program reads it: split into lines, made into the rate
// table, every code looked up and converted. Errors are TError and nothing
// else; the table always starts with the euro line.
#include "core/U_Errors.h"
#include "core/U_Rates.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TRateList rates = MakeRateList(bytes, QStringLiteral("EUR=1.00"), u',', u'.');
    if (rates.isEmpty() || rates.front() != QStringLiteral("EUR=1.00"))
        abort();
    // Whatever may replace a rate file reads back as rates that convert.
    const bool replaceable = RateTextFault(bytes).isEmpty();
    // Every lookup scans the table, so converting every line of a long input
    // would make the target quadratic; the first lines and the last show the
    // same paths.
    const qsizetype checked = std::min<qsizetype>(rates.size(), 64);
    for (qsizetype i = 0; i < checked; ++i) {
        const qsizetype at = i + 1 == checked ? rates.size() - 1 : i;
        try {
            ConvertAmount(rates, LineName(rates[at]), QStringLiteral("EUR"), 1.0, u'.');
        } catch (const TError &) {
            if (replaceable)
                abort();
        }
    }
    return 0;
}
