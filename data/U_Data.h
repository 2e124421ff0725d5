#pragma once

#include <QList>
#include <QString>

#include <array>

// The built-in currency catalogue: code, name in the edition's language, and,
// at the same index, a coin picture in the main window's image list.
//
// Its 36 rows come first, with their own coins. Every other ISO 4217 code
// follows with the neutral coin, and one last row stands for a code nobody
// knows: it has no name, so that such a code shows itself alone, and the
// neutral coin too. Every name is the one people use, from the Unicode locale
// data (CLDR), else from iso-codes (data/U_CurrencyNames.h).
struct TCurrencyDescription
{
    const char *Code;
    QString Description;
};

// The rows of the catalogue proper.
inline constexpr int CurrencyCount = 36;

// The catalogue in the edition's language.
const std::array<TCurrencyDescription, CurrencyCount> &CurrencyDescriptions();

// All rows: the catalogue, the other ISO 4217 codes, the unknown code's row.
int CurrencyRowCount();
int UnknownCurrencyRow();

// Index of a code, compared after turning ASCII letters into capitals: its
// catalogue row, else its ISO 4217 row, else UnknownCurrencyRow().
int GetCurrencyIndex(QStringView code);

// Description of a row in the edition's language; index must come from
// GetCurrencyIndex. Empty for the unknown code's row.
QString GetCurrencyDescription(int index);

// The English name of a row, in both editions (a search finds a currency by
// it); empty for the unknown code's row.
QString GetCurrencyEnglishDescription(int index);

// The code of a row beyond the catalogue: ISO 4217 row index - CurrencyCount
// of the generated names; empty for the catalogue's rows and the unknown
// code's (see CurrencyDescriptions for the catalogue's).
QString IsoCurrencyCode(int index);

// A country that uses a currency: its name in the edition's language and in
// English, and its region code ("PH").
struct TCurrencyCountry
{
    QString Name;
    QString English;
    QString Region;
};

// The countries whose currency a code is today, ordered by region code; for
// a currency in use nowhere now, those where it was. Empty for a code nobody
// knows and for currencies of no country (gold, special drawing rights). The
// code is compared as GetCurrencyIndex compares it.
QList<TCurrencyCountry> CurrencyCountries(QStringView code);

// What a picker entry shows for a code: the code, a blank and its name, or
// the code alone when nobody knows it and no other name is given (a source's
// own name for a code newer than the catalogue, which both editions show).
QString CurrencyEntryText(QStringView code, const QString &otherName = QString());

// The coin picture that belongs to a row: rows with a currency sign of their
// own have their own coin, the other catalogue rows share the plain one, and
// every row beyond the catalogue the neutral one.
enum class TCoin { Euro, Dollar, Yen, Pound, Plain, Neutral };
TCoin CoinOfRow(int index);
