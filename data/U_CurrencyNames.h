#pragma once

// The currencies' names in both languages and the countries that use them,
// written at build time by tools/pack_currency_names.cpp from the Unicode
// locale data (CLDR, through ICU) and, where CLDR has no name, Debian's
// iso-codes. The German name is the English one where neither has a German
// name.

// A country, by its region code ("PH"), named in both languages.
struct TCountryName
{
    char Region[3];
    const char *English; // UTF-8
    const char *German;  // UTF-8
};

// Sorted by region code.
extern const TCountryName CountryNames[];
extern const int CountryNameCount;

// The countries of the currencies, as indexes into CountryNames: each row
// below owns CountryCount of them from FirstCountry on.
extern const unsigned short CurrencyCountryList[];

// Sorted by code.
struct TIsoCurrencyName
{
    char Code[4];
    const char *English; // UTF-8
    const char *German;  // UTF-8
    // The countries whose currency it is today; for a currency in use
    // nowhere now, those where it was. None for gold, the special drawing
    // right and the like.
    int FirstCountry;
    int CountryCount;
};

extern const TIsoCurrencyName IsoCurrencyNames[];
extern const int IsoCurrencyNameCount;
