#include "data/U_Data.h"

#include "app/Edition.h"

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

int GetCurrencyIndex(QStringView code)
{
    if (code.size() != 3)
        return 0;
    char upper[3];
    for (int i = 0; i < 3; ++i) {
        const char16_t c = code[i].unicode();
        upper[i] = (c >= u'a' && c <= u'z') ? char(c - u'a' + u'A') : (c < 128 ? char(c) : '\0');
    }
    for (int i = 0; i < CurrencyCount; ++i) {
        const char *row = Catalogue[i].Code;
        if (row[0] == upper[0] && row[1] == upper[1] && row[2] == upper[2])
            return i;
    }
    return 0;
}

QString GetCurrencyDescription(int index)
{
    return CurrencyDescriptions().at(index).Description;
}

TCoin CoinOfRow(int index)
{
    switch (index) {
    case 0: return TCoin::Euro;
    case 1: return TCoin::Dollar;
    case 2: return TCoin::Yen;
    case 7: return TCoin::Pound;
    default: return TCoin::Plain;
    }
}
