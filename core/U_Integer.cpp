/*
 * Reads 32-bit whole numbers in decimal or hexadecimal. TryStrToInt passes over blanks, sign and
 * prefix in that order, gathers the digits as an unsigned magnitude and applies the sign last; it
 * writes value only on success.
 */
#include "core/U_Integer.h"

#include "core/U_Errors.h"

namespace {

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    // The -1 of a character that is no digit passes through; "a" gives 10, which base 10 refuses.
    return digit < base ? digit : -1;
}

} // namespace

bool TryStrToInt(QStringView text, std::int32_t &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n
        && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x')
            || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Ends texts without digits, such as "", "-" or "$".
    if (i == n)
        return false;

    // Decimal: the magnitude may reach 2^31 for a negative number only.
    // Hexadecimal: any 32-bit pattern.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return false;
        // Cannot overflow: the limit is checked after each digit, so at most 2^32 - 1 is
        // multiplied by 16 here.
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
        if (magnitude > limit)
            return false;
    }
    std::uint32_t bits = std::uint32_t(magnitude);
    // Unsigned arithmetic wraps, so "-2147483648" keeps the bits 0x80000000, the smallest 32-bit
    // value, and "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative)
        bits = 0u - bits;
    value = std::int32_t(bits);
    return true;
}

std::int32_t StrToInt(QStringView text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        RaiseInvalidInteger(text);
    return value;
}
