#include "core/U_Rates.h"

#include "core/U_Errors.h"
#include "core/U_Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

QString RateFilePath(const QString &programFolder)
{
    QString path = programFolder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("rates.dat");
}

namespace {

// The lines of the rate file's form, handed to line(first, length) in order:
// a line ends at a carriage return, a line feed or a zero byte; after it one
// carriage return and then one line feed are skipped; a zero byte ends the
// text. A break at the very end adds no empty line. line returns false to
// stop early.
template <class F> void ForEachLine(const char *p, const char *const end, F &&line)
{
    while (p < end && *p != '\0') {
        const char *start = p;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        if (!line(start, p - start))
            break;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

} // namespace

QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines;
    ForEachLine(bytes.constData(), bytes.constData() + bytes.size(),
                [&](const char *line, qsizetype length) {
                    // The file is 8-bit text in the system's code page;
                    // Latin-1 maps its bytes one to one.
                    lines.append(QString::fromLatin1(line, length));
                    return true;
                });
    return lines;
}

std::optional<QString> FirstLine(const QByteArray &bytes)
{
    std::optional<QString> first;
    ForEachLine(bytes.constData(), bytes.constData() + bytes.size(),
                [&](const char *line, qsizetype length) {
                    first = QString::fromLatin1(line, length);
                    return false;
                });
    return first;
}

TRateList::TRateList(std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        append(line);
}

void TRateList::append(QStringView line)
{
    CheckRoomFor(line.size());
    FText.append(line);
    FEnds.push_back(quint32(FText.size()));
}

void TRateList::append(QLatin1StringView line)
{
    CheckRoomFor(line.size());
    FText.append(line);
    FEnds.push_back(quint32(FText.size()));
}

void TRateList::CheckRoomFor(qsizetype characters) const
{
    // Line ends are 32-bit offsets: a table of more than 4 Gi characters
    // cannot be kept.
    if (quint64(FText.size()) + quint64(characters) > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
}

void TRateList::reserve(qsizetype characters, qsizetype lines)
{
    FText.reserve(FText.size() + characters);
    FEnds.reserve(FEnds.size() + size_t(lines));
}

QStringList TRateList::ToStringList() const
{
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i).toString());
    return lines;
}

TRateList MakeRateList(const QByteArray &fileContents, const QString &euroLine,
                       QChar foreignSeparator, QChar ownSeparator)
{
    // Lines as SplitLines splits them, straight into the table.
    const char *const begin = fileContents.constData();
    const char *const end = begin + fileContents.size();
    const char *const stop =
        static_cast<const char *>(std::memchr(begin, '\0', size_t(end - begin)));
    const char *const last = stop ? stop : end;
    // Exactly the room the lines need: a line break is no character.
    qsizetype breaks = 0;
    for (const char *q = begin; q < last; ++q)
        breaks += *q == '\n' || *q == '\r';
    TRateList rates;
    rates.reserve(euroLine.size() + (last - begin) - breaks, breaks + 2);
    rates.append(euroLine);
    ForEachLine(begin, last, [&](const char *line, qsizetype length) {
        rates.append(QLatin1StringView(line, length));
        return true;
    });
    rates.replace(foreignSeparator, ownSeparator);
    return rates;
}

QStringView LineName(QStringView line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : line.left(eq);
}

double GetRate(const TRateList &rates, QStringView code, QChar decimalSeparator)
{
    for (qsizetype i = 0; i < rates.size(); ++i) {
        const QStringView line = rates.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(code, Qt::CaseInsensitive) == 0)
            return StrToFloat(line.mid(eq + 1), decimalSeparator);
    }
    return StrToFloat(QStringView(), decimalSeparator);
}

double ConvertAmount(const TRateList &rates, QStringView source, QStringView target, double amount,
                     QChar decimalSeparator)
{
    const double sourceRate = GetRate(rates, source, decimalSeparator);
    const double targetRate = GetRate(rates, target, decimalSeparator);
    if (sourceRate == 0) {
        if (amount == 0 || std::isnan(amount))
            RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    const double result = amount / sourceRate * targetRate;
    if (std::isnan(result))
        RaiseInvalidOperation();
    if (std::isinf(result))
        RaiseOverflow();
    return result;
}

bool IsRateCode(QByteArrayView code)
{
    return code.size() == 3
           && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool IsRateValue(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > MaxRateValueLength)
        return false;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    qsizetype i = 0;
    bool nonZero = false;
    const auto digits = [&] {
        const qsizetype start = i;
        for (; i < value.size() && isDigit(value[i]); ++i)
            nonZero = nonZero || value[i] != '0';
        return i > start;
    };
    if (!digits())
        return false;
    if (i < value.size() && (value[i] == '.' || value[i] == ',')) {
        ++i;
        if (!digits())
            return false;
    }
    return i == value.size() && nonZero;
}

QString RateTextFault(const QByteArray &bytes, TBodyEnd end)
{
    if (bytes.isEmpty())
        return QStringLiteral("no line");
    // The reader ends the text at a zero byte; a file with one would keep
    // bytes that nobody reads.
    if (bytes.contains('\0'))
        return QStringLiteral("a zero byte");
    QString fault;
    qsizetype number = 0;
    // Every code is three capital letters: one bit for each there can be.
    std::vector<bool> seen(26 * 26 * 26);
    // Line by line as SplitLines splits them, without making the whole list:
    // a body of millions of short lines must not cost a string each.
    ForEachLine(
        bytes.constData(), bytes.constData() + bytes.size(),
        [&](const char *line, qsizetype length) {
            ++number;
            const QByteArrayView text(line, length);
            const qsizetype eq = text.indexOf('=');
            if (eq < 0) {
                fault = QStringLiteral("line %1 has no \"=\"").arg(number);
            } else if (!IsRateCode(text.first(eq))) {
                fault =
                    QStringLiteral("line %1: the code is not three capital letters").arg(number);
            } else if (!IsRateValue(text.sliced(eq + 1))) {
                fault = QStringLiteral("line %1: the rate is not a positive decimal number of "
                                       "at most %2 characters")
                            .arg(number)
                            .arg(MaxRateValueLength);
            } else {
                // Only the first line of a code is ever looked up; a second
                // one is a table gone wrong, not a rate.
                const size_t code =
                    size_t((line[0] - 'A') * 26 * 26 + (line[1] - 'A') * 26 + (line[2] - 'A'));
                if (seen[code])
                    fault = QStringLiteral("line %1: the code %2 stands twice")
                                .arg(number)
                                .arg(QLatin1StringView(line, 3));
                seen[code] = true;
            }
            return fault.isEmpty();
        });
    if (fault.isEmpty() && end == TBodyEnd::Closed && bytes.back() != '\n' && bytes.back() != '\r')
        fault = QStringLiteral("line %1 has no line break: the text was cut off").arg(number);
    return fault;
}
