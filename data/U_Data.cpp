#include "data/U_Data.h"

#include "core/Edition.h"
#include "data/U_CurrencyNames.h"

#include <algorithm>
#include <cstring>

namespace {

struct TCatalogueRow
{
    const char *Code;
    const char *English;
    const char *German; // UTF-8
};

constexpr TCatalogueRow Catalogue[CurrencyCount] = {
    {"EUR", "Euro", "Euro"},
    {"USD", "United States Dollar", "US-Dollar"},
    {"JPY", "Japanese Yen", "Japanische Yen"},
    {"CYP", "Cyprus Pound", "Zypern-Pfund"},
    {"CZK", "Czech Koruna", "Tschechische Kronen"},
    {"DKK", "Danish Krone", "Dänische Kronen"},
    {"EEK", "Estonian Kroon", "Estnische Kronen"},
    {"GBP", "Pound Sterling", "Britische Pfund"},
    {"HUF", "Hungarian Forint", "Ungarische Forint"},
    {"LTL", "Lithuanian Litus", "Litauische Litas"},
    {"LVL", "Latvian Lats", "Lettische Lats"},
    {"MTL", "Maltese Lira", "Maltesische Lire"},
    {"PLN", "Polish Zloty", "Polnische Zloty"},
    {"SEK", "Swedish Krona", "Schwedische Kronen"},
    {"SIT", "Slovene Tolar", "Slowenische Tolar"},
    {"SKK", "Slovak Koruna", "Slovakische Kronen"},
    {"CHF", "Swiss Franc", "Schweizer Franken"},
    {"ISK", "Iceland Krona", "Isländische Kronen"},
    {"NOK", "Norwegian Krone", "Norwegische Kronen"},
    {"BGN", "Bulgarian Lev", "Bulgarische Lewa"},
    {"HRK", "Croatian Kuna", "Kroatische Kuna"},
    {"RON", "Romanian new Leu", "Rumänische Leu"},
    {"RUB", "Russian Ruble", "Russische Rubel"},
    {"TRY", "Turkish new Lira", "Türkische neue Lire"},
    {"AUD", "Australian Dollar", "Australische Dollar"},
    {"CAD", "Canadian Dollar", "Kanadische Dollar"},
    {"CNY", "Yuan Renminbi", "Chinesische Yuan"},
    {"HKD", "Hong Kong Dollar", "Hongkong-Dollar"},
    {"IDR", "Indonesian Rupiah", "Indonesische Rupiah"},
    {"KRW", "South Korean Won", "Südkoreanische Won"},
    {"MYR", "Malaysian Ringgit", "Malaysische Ringgit"},
    {"NZD", "New Zealand Dollar", "Neuseländische Dollar"},
    {"PHP", "Philippine peso", "Philippinische Pesos"},
    {"SGD", "Singapore Dollar", "Singapur-Dollar"},
    {"THB", "Thai Baht", "Thailändische Baht"},
    {"ZAR", "South African Rand", "Südafrikanische Rand"},
};

std::array<TCurrencyDescription, CurrencyCount> MakeDescriptions(bool german)
{
    std::array<TCurrencyDescription, CurrencyCount> rows;
    for (int i = 0; i < CurrencyCount; ++i)
        rows[i] = {Catalogue[i].Code,
                   QString::fromUtf8(german ? Catalogue[i].German : Catalogue[i].English)};
    return rows;
}

} // namespace

const std::array<TCurrencyDescription, CurrencyCount> &CurrencyDescriptions()
{
    static const auto rows = MakeDescriptions(Edition().DescriptionsInGerman);
    return rows;
}

int CurrencyRowCount()
{
    return CurrencyCount + IsoCurrencyNameCount + 1;
}

int UnknownCurrencyRow()
{
    return CurrencyCount + IsoCurrencyNameCount;
}

int GetCurrencyIndex(QStringView code)
{
    if (code.size() != 3)
        return UnknownCurrencyRow();
    char upper[4] = {};
    for (int i = 0; i < 3; ++i) {
        const char16_t c = code[i].unicode();
        upper[i] = (c >= u'a' && c <= u'z') ? char(c - u'a' + u'A') : (c < 128 ? char(c) : '\0');
    }
    for (int i = 0; i < CurrencyCount; ++i) {
        const char *row = Catalogue[i].Code;
        if (row[0] == upper[0] && row[1] == upper[1] && row[2] == upper[2])
            return i;
    }
    // The ISO rows are sorted by code. A code in the catalogue has an ISO
    // row too, but the catalogue's own row has been found above.
    const TIsoCurrencyName *end = IsoCurrencyNames + IsoCurrencyNameCount;
    const TIsoCurrencyName *found = std::lower_bound(
        IsoCurrencyNames, end, upper, [](const TIsoCurrencyName &row, const char *key) {
            return std::strcmp(row.Code, key) < 0;
        });
    if (found != end && std::strcmp(found->Code, upper) == 0)
        return CurrencyCount + int(found - IsoCurrencyNames);
    return UnknownCurrencyRow();
}

QString GetCurrencyDescription(int index)
{
    if (index >= 0 && index < CurrencyCount)
        return CurrencyDescriptions()[index].Description;
    const int iso = index - CurrencyCount;
    if (iso < 0 || iso >= IsoCurrencyNameCount)
        return QString();
    const TIsoCurrencyName &row = IsoCurrencyNames[iso];
    return QString::fromUtf8(Edition().DescriptionsInGerman ? row.German : row.English);
}

QString CurrencyEntryText(QStringView code, const QString &otherName)
{
    QString description = GetCurrencyDescription(GetCurrencyIndex(code));
    if (description.isEmpty())
        description = otherName;
    if (description.isEmpty())
        return code.toString();
    return code.toString() + QLatin1Char(' ') + description;
}

TCoin CoinOfRow(int index)
{
    switch (index) {
    case 0: return TCoin::Euro;
    case 1: return TCoin::Dollar;
    case 2: return TCoin::Yen;
    case 7: return TCoin::Pound;
    default: return index < CurrencyCount ? TCoin::Plain : TCoin::Neutral;
    }
}
