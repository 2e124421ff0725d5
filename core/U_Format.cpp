/*
 * Takes the separators from a locale and reads numbers written with them. TryTextToFloat checks
 * the text in one pass from left to right and copies what it accepts into a buffer with "." as the
 * separator; std::from_chars then computes the value, independent of any locale. StrToFloat
 * narrows that value to double and turns a failure into the edition's error.
 */
#include "core/U_Format.h"

#include "core/U_Errors.h"

#include <charconv>
#include <cmath>

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings settings;
    const QString decimal = locale.decimalPoint();
    settings.DecimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.front();
    const QString group = locale.groupSeparator();
    settings.ThousandSeparator =
        (group.isEmpty() || (locale.numberOptions() & QLocale::OmitGroupSeparator)) ? QChar()
                                                                                    : group.front();
    settings.Locale = locale;
    return settings;
}

bool TryTextToFloat(QStringView text, QChar decimalSeparator, long double &value)
{
    // Copy the number into a plain ASCII buffer in the form from_chars reads;
    // anything that does not fit the grammar ends the attempt.
    constexpr qsizetype MaxLength = 512;
    char buffer[MaxLength + 4];
    qsizetype out = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Refuses a character once 512 are stored, which makes the whole text unreadable instead of
    // cutting the number short.
    auto put = [&](char c) {
        if (out >= MaxLength)
            return false;
        buffer[out++] = c;
        return true;
    };
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };

    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    // The sign stays out of the buffer, as from_chars accepts no "+"; it is applied to the
    // finished result.
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    bool sawDigit = false;
    bool sawSeparator = false;
    // Leading zeros carry no value and would only fill the buffer.
    while (i + 1 < n && text[i] == u'0' && text[i + 1] == u'0')
        ++i;
    while (isDigit(i)) {
        if (!put(char(text[i++].unicode())))
            return false;
        sawDigit = true;
    }
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        sawSeparator = true;
        // With a comma as the separator, ",5" is stored as "0.5".
        if (!sawDigit && !put('0'))
            return false;
        if (!put('.'))
            return false;
        while (isDigit(i)) {
            if (!put(char(text[i++].unicode())))
                return false;
            sawDigit = true;
        }
    }
    if (!sawDigit && !sawSeparator)
        return false;
    // Reached for a separator without digits: "," has put "0." in the buffer and becomes "0.0".
    if (!sawDigit && !put('0'))
        return false;

    bool exponentNegative = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        char sign = '+';
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            sign = char(text[i++].unicode());
        exponentNegative = sign == '-';
        // Skip leading zeros of the exponent so that a long run of them does
        // not count against the buffer.
        while (i + 1 < n && text[i] == u'0' && isDigit(i + 1))
            ++i;
        // An exponent without digits is left out altogether, so "5e-" reads as 5; from_chars would
        // stop before a bare "e" and fail the end check below.
        if (isDigit(i)) {
            if (!put('e') || !put(sign))
                return false;
            while (isDigit(i))
                if (!put(char(text[i++].unicode())))
                    return false;
        }
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return false;

    long double result = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + out, result);
    // from_chars reports too large and too small alike and leaves result unset, so the exponent's
    // sign decides: "1e5000" fails, "1e-5000" gives 0.
    if (ec == std::errc::result_out_of_range) {
        if (!exponentNegative)
            return false;
        result = 0; // underflow
    } else if (ec != std::errc() || end != buffer + out || !std::isfinite(result)) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

double StrToFloat(QStringView text, QChar decimalSeparator)
{
    long double value = 0;
    if (!TryTextToFloat(text, decimalSeparator, value))
        RaiseInvalidFloat(text);
    const double result = double(value);
    // A long double may hold more than a double: where it does, "1e400" is read above but becomes
    // infinite here.
    if (!std::isfinite(result))
        RaiseInvalidFloat(text);
    return result;
}
