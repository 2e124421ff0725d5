#include "core/U_AmountText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int Decimals = 2;
constexpr int ExpansionDigits = 18;
constexpr int SignificantDigits = 15;

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A positive value as significant digits d1 d2 ... and the power of ten of
// d1: value = d1.d2d3... x 10^Exponent. No digits stand for 0.
struct TDecimal
{
    std::string Digits;
    int Exponent = 0;
};

// The value's decimal expansion to 18 significant digits, rounded half away
// from zero at two decimals or at the 15th significant digit, whichever
// comes first. Rounding the 18-digit expansion (not the binary value) is what
// turns a typed 1.005 into 1.01.
TDecimal RoundedDecimal(long double value)
{
    TDecimal result;
    if (!(value > 0) || !std::isfinite(value))
        return result;

    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::scientific, ExpansionDigits - 1);
    const std::string_view text(buffer, converted.ptr - buffer);
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    const int keep = std::min(exponent + 1 + Decimals, SignificantDigits);
    if (keep < 0)
        return result;
    const bool roundUp = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return result;
    result.Digits = std::move(digits);
    result.Exponent = exponent;
    return result;
}

// The digit that stands at the given power of ten.
QChar DigitAt(const TDecimal &number, int power)
{
    const int index = number.Exponent - power;
    if (number.Digits.empty() || index < 0 || index >= int(number.Digits.size()))
        return u'0';
    return QLatin1Char(number.Digits[size_t(index)]);
}

QString ExponentForm(const TDecimal &number, QChar decimalSeparator)
{
    QString text(QLatin1Char(number.Digits.front()));
    if (number.Digits.size() > 1) {
        text += decimalSeparator;
        text += QLatin1String(number.Digits.data() + 1, qsizetype(number.Digits.size() - 1));
    }
    text += QLatin1Char('E');
    text += QString::number(number.Exponent).rightJustified(2, QLatin1Char('0'));
    return text;
}

} // namespace

QString FormatAmount(long double value, const TFormatSettings &settings)
{
    const TDecimal number = RoundedDecimal(value);
    if (number.Exponent >= SignificantDigits)
        return ExponentForm(number, settings.DecimalSeparator);

    QString text;
    const int highest = std::max(number.Exponent, 0);
    for (int power = highest; power >= 0; --power) {
        text += DigitAt(number, power);
        if (power > 0 && power % 3 == 0 && !settings.ThousandSeparator.isNull())
            text += settings.ThousandSeparator;
    }
    text += settings.DecimalSeparator;
    for (int power = -1; power >= -Decimals; --power)
        text += DigitAt(number, power);
    return text;
}

long double ReadAmount(QStringView text, const TFormatSettings &settings)
{
    long double value = 0;
    const QChar thousands = settings.ThousandSeparator;
    if (!thousands.isNull() && thousands != settings.DecimalSeparator && text.contains(thousands)) {
        QString plain = text.toString();
        plain.remove(thousands);
        return TryTextToFloat(plain, settings.DecimalSeparator, value) ? value : 0;
    }
    return TryTextToFloat(text, settings.DecimalSeparator, value) ? value : 0;
}

int DigitsBefore(QStringView text, int position)
{
    position = std::clamp(position, 0, int(text.size()));
    return int(std::count_if(text.begin(), text.begin() + position, IsAsciiDigit));
}

int PositionBehindDigits(QStringView text, int digits)
{
    if (digits <= 0)
        return 0;
    int seen = 0;
    for (int i = 0; i < text.size(); ++i)
        if (IsAsciiDigit(text[i]) && ++seen == digits)
            return i + 1;
    return int(text.size());
}

TAmountKey ClassifyAmountKey(QChar typed, QStringView text, const TFormatSettings &settings)
{
    const QChar decimal = settings.DecimalSeparator;
    if (IsAsciiDigit(typed) || typed == u'+' || typed == u'-')
        return {TAmountKey::Insert, typed};
    if (typed == u'E' || typed == u'e') {
        const bool hasExponent = text.contains(u'E') || text.contains(u'e');
        return hasExponent ? TAmountKey{} : TAmountKey{TAmountKey::Insert, typed};
    }
    if (typed == decimal) {
        return text.contains(decimal) ? TAmountKey{TAmountKey::JumpBehindDecimal, decimal}
                                      : TAmountKey{TAmountKey::Insert, decimal};
    }
    // "." stands in for a decimal separator of another character, unless it
    // is the grouping character there.
    if (typed == u'.' && !text.contains(decimal) && settings.ThousandSeparator != u'.')
        return {TAmountKey::Insert, decimal};
    return {};
}

QString PastedAmount(QStringView pasted)
{
    QString number;
    for (const QChar c : pasted)
        if (!c.isSpace() && c.category() != QChar::Symbol_Currency)
            number.append(c);
    // A code or a name ("USD", "EUR", "Euro") stands before or after the
    // number; an exponent's "E" stands between digits and stays.
    qsizetype first = 0;
    while (first < number.size() && number[first].isLetter())
        ++first;
    qsizetype last = number.size();
    while (last > first && number[last - 1].isLetter())
        --last;
    number = number.mid(first, last - first);
    for (const QChar c : std::as_const(number))
        if (c.isDigit())
            return number;
    return {};
}
