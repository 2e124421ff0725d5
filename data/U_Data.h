#pragma once

#include <QString>

#include <array>

// The built-in currency catalogue: code, name in the edition's language, and,
// at the same index, a coin picture in the main window's image list.
struct TCurrencyDescription
{
    const char *Code;
    QString Description;
};

inline constexpr int CurrencyCount = 36;

// The catalogue in the edition's language.
const std::array<TCurrencyDescription, CurrencyCount> &CurrencyDescriptions();

// Index of a code, compared after turning ASCII letters into capitals;
// 0 (the euro's row) when the catalogue does not know the code.
int GetCurrencyIndex(QStringView code);

// Description of a row; index must come from GetCurrencyIndex.
QString GetCurrencyDescription(int index);

// The coin picture that belongs to a row: rows with a currency sign of their
// own have their own coin, every other row shares the plain one.
enum class TCoin { Euro, Dollar, Yen, Pound, Plain };
TCoin CoinOfRow(int index);
