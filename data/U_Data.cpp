/*
 * Turns a currency code into a row number and a row number back into a name, code or coin. Rows 0
 * to 35 are the catalogue's, the generated table's follow from 36 on, and one nameless row ends
 * the numbering. The catalogue holds codes only, so its names are looked up by code in the
 * generated table, which must stay sorted by code for the binary search. A row's number is also
 * its meaning to callers, so the functions here must agree on that layout.
 */
#include "data/U_Data.h"

#include "core/Edition.h"
#include "data/U_CurrencyNames.h"

#include <algorithm>
#include <cstring>

namespace {

// The catalogue's codes in its fixed order; their names are CLDR's, as
// every other code's (data/U_CurrencyNames.h).
constexpr const char *CatalogueCodes[CurrencyCount] = {
    "EUR", "USD", "JPY", "CYP", "CZK", "DKK", "EEK", "GBP", "HUF", "LTL", "LVL", "MTL",
    "PLN", "SEK", "SIT", "SKK", "CHF", "ISK", "NOK", "BGN", "HRK", "RON", "RUB", "TRY",
    "AUD", "CAD", "CNY", "HKD", "IDR", "KRW", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR",
};

// The capitals of a code, as far as they are ASCII letters; a code of any
// other length or character matches no row.
bool UpperCode(QStringView code, char (&upper)[4])
{
    if (code.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const char16_t c = code[i].unicode();
        // A character outside ASCII becomes a terminator, which cuts the string short so that it
        // equals no three-letter code. Digits and signs pass unchanged: the lookup turns them
        // down, not this function.
        upper[i] = (c >= u'a' && c <= u'z') ? char(c - u'a' + u'A') : (c < 128 ? char(c) : '\0');
    }
    upper[3] = '\0';
    return true;
}

// The generated row of a code in capitals; null when neither source has it.
const TIsoCurrencyName *FindIsoRow(const char *upper)
{
    const TIsoCurrencyName *end = IsoCurrencyNames + IsoCurrencyNameCount;
    const TIsoCurrencyName *found = std::lower_bound(
        IsoCurrencyNames, end, upper, [](const TIsoCurrencyName &row, const char *key) {
            return std::strcmp(row.Code, key) < 0;
        });
    // The search stops at the first row not below the key, which for an absent code is its
    // neighbour or the end, hence both tests.
    return found != end && std::strcmp(found->Code, upper) == 0 ? found : nullptr;
}

QString NameOf(const TIsoCurrencyName &row)
{
    return QString::fromUtf8(Edition().DescriptionsInGerman ? row.German : row.English);
}

std::array<TCurrencyDescription, CurrencyCount> MakeDescriptions()
{
    std::array<TCurrencyDescription, CurrencyCount> rows;
    for (int i = 0; i < CurrencyCount; ++i) {
        const TIsoCurrencyName *iso = FindIsoRow(CatalogueCodes[i]);
        // A code without a generated row keeps its place with an empty name, so later rows do not
        // shift.
        rows[i] = {CatalogueCodes[i], iso ? NameOf(*iso) : QString()};
    }
    return rows;
}

} // namespace

const std::array<TCurrencyDescription, CurrencyCount> &CurrencyDescriptions()
{
    // Built on the first call and kept, so the catalogue's names stay in the language the edition
    // had then.
    static const auto rows = MakeDescriptions();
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
    char upper[4];
    if (!UpperCode(code, upper))
        return UnknownCurrencyRow();
    // The catalogue must be searched first: "usd" has to give 1, which CoinOfRow knows, and not
    // its generated row at 36 or beyond.
    for (int i = 0; i < CurrencyCount; ++i)
        if (std::strcmp(CatalogueCodes[i], upper) == 0)
            return i;
    // A code in the catalogue has a generated row too, but the catalogue's
    // own row has been found above.
    if (const TIsoCurrencyName *found = FindIsoRow(upper))
        return CurrencyCount + int(found - IsoCurrencyNames);
    return UnknownCurrencyRow();
}

QString GetCurrencyDescription(int index)
{
    if (index >= 0 && index < CurrencyCount)
        return CurrencyDescriptions()[index].Description;
    const int iso = index - CurrencyCount;
    // The unknown code's row gives exactly IsoCurrencyNameCount here, one past the last generated
    // row, and so has no name.
    if (iso < 0 || iso >= IsoCurrencyNameCount)
        return QString();
    return NameOf(IsoCurrencyNames[iso]);
}

QString GetCurrencyEnglishDescription(int index)
{
    const TIsoCurrencyName *row = nullptr;
    if (index >= 0 && index < CurrencyCount)
        row = FindIsoRow(CatalogueCodes[index]);
    else if (index - CurrencyCount >= 0 && index - CurrencyCount < IsoCurrencyNameCount)
        row = &IsoCurrencyNames[index - CurrencyCount];
    return row ? QString::fromUtf8(row->English) : QString();
}

QString IsoCurrencyCode(int index)
{
    const int iso = index - CurrencyCount;
    if (iso < 0 || iso >= IsoCurrencyNameCount)
        return QString();
    return QString::fromLatin1(IsoCurrencyNames[iso].Code);
}

QList<TCurrencyCountry> CurrencyCountries(QStringView code)
{
    QList<TCurrencyCountry> countries;
    char upper[4];
    const TIsoCurrencyName *row = UpperCode(code, upper) ? FindIsoRow(upper) : nullptr;
    if (!row)
        return countries;
    const bool german = Edition().DescriptionsInGerman;
    countries.reserve(row->CountryCount);
    for (int i = 0; i < row->CountryCount; ++i) {
        // Two steps: with FirstCountry 10 and CountryCount 2, entries 10 and 11 of the list are
        // read, and each is an index into CountryNames.
        const TCountryName &country = CountryNames[CurrencyCountryList[row->FirstCountry + i]];
        countries.append({QString::fromUtf8(german ? country.German : country.English),
                          QString::fromUtf8(country.English), QString::fromLatin1(country.Region)});
    }
    return countries;
}

QString CurrencyEntryText(QStringView code, const QString &otherName)
{
    QString description = GetCurrencyDescription(GetCurrencyIndex(code));
    if (description.isEmpty())
        description = otherName;
    if (description.isEmpty())
        return code.toString();
    // The code is shown as it was given, not in capitals.
    return code.toString() + QLatin1Char(' ') + description;
}

TCoin CoinOfRow(int index)
{
    // The numbers are positions in CatalogueCodes (EUR 0, USD 1, JPY 2, GBP 7), so reordering that
    // list means changing them too.
    switch (index) {
    case 0: return TCoin::Euro;
    case 1: return TCoin::Dollar;
    case 2: return TCoin::Yen;
    case 7: return TCoin::Pound;
    default: return index < CurrencyCount ? TCoin::Plain : TCoin::Neutral;
    }
}
