// The UN's operational rates as the refresh reads them: any bytes either give
// nothing or a table of codes of three capitals at positive rates, whose
// kept text reads back as the same table and whose merge into a rate table
// converts every line.
#include "core/U_Errors.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // The month of the corpus's table, so that its dates pass.
    static const QDate today(2026, 11, 20);
    const std::optional<TWorldTable> table = ReadWorldRates(body, today);
    if (!table)
        return 0;
    if (table->Rates.empty() || !table->Newest.isValid())
        abort();
    for (const TWorldRate &rate : table->Rates)
        if (!IsRateCode(rate.Code.toLatin1()) || !IsRateValue(rate.Rate.toLatin1())
            || rate.Effective > table->Newest)
            abort();

    // What is kept of it reads back as the same table.
    const std::optional<TWorldTable> kept = ReadWorldTableText(WorldTableText(*table));
    if (!kept || kept->Rates.size() != table->Rates.size() || kept->Newest != table->Newest)
        abort();
    for (size_t i = 0; i < kept->Rates.size(); ++i)
        if (kept->Rates[i].Code != table->Rates[i].Code
            || kept->Rates[i].Rate != table->Rates[i].Rate
            || kept->Rates[i].Effective != table->Rates[i].Effective)
            abort();

    const TRateList rates =
        MakeRateList("USD=1.1415\r\nJPY=185.31\r\n", QStringLiteral("EUR=1.00"), u',', u'.');
    const TMergedRates merged = MergeWorldRates(rates, *table, u'.');
    for (qsizetype i = 1; i < merged.Rates.size(); ++i) {
        try {
            ConvertAmount(merged.Rates, QStringLiteral("EUR"), LineName(merged.Rates[i]), 1.0,
                          u'.');
        } catch (const TError &) {
            abort(); // every merged rate must read as a number
        }
    }
    return 0;
}
