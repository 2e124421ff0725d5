#pragma once

#include <QString>

#include <array>

// The built-in currency catalogue: code, name in the edition's language, and,
// at the same index, a coin picture in the main window's image list.
//
// Its 36 rows come first and keep their own names and coins. Every other
// ISO 4217 code follows with its name from iso-codes and the neutral coin,
// and one last row stands for a code nobody knows: it has no name, so that
// such a code shows itself alone, and the neutral coin too.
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

// What a picker entry shows for a code: the code, a blank and its name, or
// the code alone when nobody knows it and no other name is given (a source's
// own name for a code newer than the catalogue, which both editions show).
QString CurrencyEntryText(QStringView code, const QString &otherName = QString());

// The coin picture that belongs to a row: rows with a currency sign of their
// own have their own coin, the other catalogue rows share the plain one, and
// every row beyond the catalogue the neutral one.
enum class TCoin { Euro, Dollar, Yen, Pound, Plain, Neutral };
TCoin CoinOfRow(int index);
