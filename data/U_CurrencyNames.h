#pragma once

// The names of every ISO 4217 currency in both languages, taken at build time
// from Debian's iso-codes (tools/pack_currency_names.cpp writes the source),
// sorted by code. The German name is the English one where iso-codes has no
// translation.
struct TIsoCurrencyName
{
    char Code[4];
    const char *English; // UTF-8
    const char *German;  // UTF-8
};

extern const TIsoCurrencyName IsoCurrencyNames[];
extern const int IsoCurrencyNameCount;
