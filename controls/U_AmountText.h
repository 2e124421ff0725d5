#pragma once

#include "main/U_Format.h"

#include <QString>

// The amount fields' text: two decimals, digit grouping, never below 0.

// The canonical text of a value: clamped below 0, rounded to two decimals
// half away from zero, grouped; exponent form from 10^15 up.
QString FormatAmount(long double value, const TFormatSettings &settings);

// The value of a field's text: thousands separators removed, then the number
// form; anything else, and an overflow, reads as 0. No limit is applied.
long double ReadAmount(QStringView text, const TFormatSettings &settings);
