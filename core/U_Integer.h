#pragma once

#include <QString>

#include <cstdint>

// Reads a signed 32-bit whole number: blanks (spaces only), one optional
// sign, then decimal digits, or hexadecimal digits after "$", "x", "X", "0x"
// or "0X". Nothing may follow the digits, not even a blank. A decimal value
// must lie in the 32-bit range; a hexadecimal one may use all 32 bits and is
// taken as their two's-complement value ("$FFFFFFFF" is -1). Returns false
// for any other text.
bool TryStrToInt(QStringView text, std::int32_t &value);

// Like TryStrToInt, but a text that cannot be read raises the
// "is not a valid integer value" error with the text.
std::int32_t StrToInt(QStringView text);
