#pragma once

#include "core/U_Format.h"

#include <QChar>
#include <QString>

// The amount fields' text: two decimals, digit grouping, never below 0.

// The canonical text of a value: clamped below 0 (and a value that is not a
// number counts as 0), rounded half away from zero to two decimals on its
// 18-digit decimal expansion, at most 15 significant digits, grouped with the
// thousands separator; the exponent form ("1E15", "1.5E16") once the integer
// part would need more than 15 digits.
QString FormatAmount(long double value, const TFormatSettings &settings);

// The value of a field's text: thousands separators removed, then the number
// form; anything else, and an overflow, reads as 0. No limit is applied.
long double ReadAmount(QStringView text, const TFormatSettings &settings);

// The number in a pasted text, written as the field reads it with these
// settings (ASCII digits, no grouping, the regional decimal separator); empty
// when the text holds no number or one too large for the calculator.
// Dropped: blanks of every kind (no-break and thin spaces too), currency
// signs, a currency code or name before or after the number, and
// apostrophes, which group. Digits of any script read as digits. The text
// tells its own convention: with both "." and "," the last is the decimal
// separator; a single one is decimal when blanks or apostrophes group the
// digits or when other than exactly three digits follow it; several of one
// kind group. What stays ambiguous ("1,234") reads as the settings say.
QString PastedAmount(QStringView pasted, const TFormatSettings &settings);

// Whether the calculator, which converts in double precision, can take the
// value: a larger one overflows.
bool FitsCalculator(long double value);

// How many of the text's digits stand before position.
int DigitsBefore(QStringView text, int position);

// The position just behind the given number of digits; the end of the text
// when it holds fewer.
int PositionBehindDigits(QStringView text, int digits);

// What a typed printable character does to an amount field.
struct TAmountKey
{
    enum TAction {
        Insert,            // insert Character at the caret, replacing a selection
        JumpBehindDecimal, // clear the selection, caret just behind the decimal separator
        Reject             // insert nothing and beep
    };
    TAction Action = Reject;
    QChar Character;
};

// The key table of an amount field for the printable character typed into
// text.
TAmountKey ClassifyAmountKey(QChar typed, QStringView text, const TFormatSettings &settings);
