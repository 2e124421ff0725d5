// An amount field's text, typed or pasted: reading never fails, and the
// canonical text of what was read reads back to a value whose canonical text
// is the same. A paste's number, when it finds one, is a number the field
// reads, of a value the calculator can take, in no other grouping.
#include "core/U_AmountText.h"

#include <QLocale>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the separators, the rest is the text.
    static const TFormatSettings english = TFormatSettings::FromLocale(QLocale(QLocale::English));
    static const TFormatSettings german = TFormatSettings::FromLocale(QLocale(QLocale::German));
    const TFormatSettings &settings = (data[0] & 1) ? german : english;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const long double value = ReadAmount(text, settings);
    const QString canonical = FormatAmount(value, settings);
    const long double again = ReadAmount(canonical, settings);
    if (FormatAmount(again, settings) != canonical)
        abort();

    const QString pasted = PastedAmount(text, settings);
    long double number = 0;
    if (!pasted.isEmpty()
        && (!TryTextToFloat(pasted, settings.DecimalSeparator, number) || !FitsCalculator(number)
            || pasted.contains(settings.ThousandSeparator)
            || ReadAmount(pasted, settings) != number))
        abort();
    return 0;
}
