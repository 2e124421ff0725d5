#include "core/U_AmountText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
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

QString PastedAmount(QStringView pasted, const TFormatSettings &settings)
{
    // Digits of every script as ASCII digits; blanks of every kind and
    // currency signs dropped; apostrophes and the Arabic thousands mark
    // dropped as the group marks they are, remembering whether one stood
    // between digits; the Arabic decimal mark as "." (it is never a group).
    QString number;
    bool groupedByMark = false;
    bool arabicDecimal = false;
    QChar beforeMark; // the last kept character when group marks began
    for (const QChar c : pasted) {
        if (c.isDigit()) {
            if (!beforeMark.isNull() && beforeMark.isDigit())
                groupedByMark = true;
            beforeMark = QChar();
            number.append(QChar(u'0' + c.digitValue()));
        } else if (c.isSpace() || c == u'\'' || c == u'\u2019' || c == u'\u066c') {
            if (beforeMark.isNull() && !number.isEmpty())
                beforeMark = number.back();
        } else if (c.category() == QChar::Symbol_Currency) {
            beforeMark = QChar();
        } else {
            beforeMark = QChar();
            if (c == u'\u066b') {
                arabicDecimal = true;
                number.append(u'.');
            } else {
                number.append(c);
            }
        }
    }
    // A code or a name ("USD", "EUR", "Euro") stands before or after the
    // number; an exponent's "E" stands between digits and stays.
    qsizetype first = 0;
    while (first < number.size() && number[first].isLetter())
        ++first;
    qsizetype last = number.size();
    while (last > first && number[last - 1].isLetter())
        --last;
    number = number.mid(first, last - first);

    // The separators of the mantissa say which is the decimal one: with
    // both, the last; one "." or "," that group marks already grouped, or
    // that does not stand before exactly three digits, is decimal; several
    // of one kind group. Only "1,234" or "1.234" alone is ambiguous, and
    // reads in the regional convention.
    qsizetype exponent = number.size();
    for (qsizetype i = 1; i < number.size(); ++i)
        if ((number[i] == u'E' || number[i] == u'e') && number[i - 1].isDigit()) {
            exponent = i;
            break;
        }
    const QStringView mantissa = QStringView(number).first(exponent);
    const qsizetype points = mantissa.count(u'.'), commas = mantissa.count(u',');
    QChar decimal; // "." or "," as the text uses it; null: none
    if (arabicDecimal) {
        decimal = u'.';
    } else if (points > 0 && commas > 0) {
        decimal = mantissa.lastIndexOf(u'.') > mantissa.lastIndexOf(u',') ? u'.' : u',';
    } else if (points + commas == 1) {
        const QChar separator = points ? u'.' : u',';
        const qsizetype at = mantissa.indexOf(separator);
        const QStringView after = mantissa.sliced(at + 1);
        const bool threeDigits =
            after.size() == 3 && std::all_of(after.begin(), after.end(), IsAsciiDigit);
        if (groupedByMark || !threeDigits || separator != settings.ThousandSeparator)
            decimal = separator;
    }
    QString plain;
    for (const QChar c : mantissa) {
        if (c == decimal)
            plain.append(settings.DecimalSeparator);
        else if (c != u'.' && c != u',')
            plain.append(c);
    }
    plain.append(QStringView(number).sliced(exponent));

    // A text that is no number, and a number too large for the calculator
    // (beyond a double), are no amount to paste.
    long double value = 0;
    if (!std::any_of(plain.begin(), plain.end(), IsAsciiDigit)
        || !TryTextToFloat(plain, settings.DecimalSeparator, value) || !FitsCalculator(value))
        return {};
    return plain;
}

bool FitsCalculator(long double value)
{
    return std::fabs(value) <= std::numeric_limits<double>::max();
}
