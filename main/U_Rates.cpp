/*
 * Turns a rate file's bytes into a table of text lines and converts amounts with it. The bytes are
 * split, the euro line goes in front and the decimal separators are unified. Numbers are parsed
 * only when a code is looked up, so a malformed rate raises its error there and not while the
 * table is built.
 */
#include "main/U_Rates.h"

#include "main/U_Errors.h"
#include "main/U_Format.h"

#include <cmath>

QString RateFilePath(const QString &programFolder)
{
    QString path = programFolder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("rates.dat");
}

QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end && *p != '\0') {
        const char *start = p;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        // The file is 8-bit text in the system's code page; Latin-1 maps its
        // bytes one to one.
        lines.append(QString::fromLatin1(start, p - start));
        // Skipping the break moves p on even after an empty line, so the outer loop ends: "A\n\nB"
        // gives "A", "" and "B".
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return lines;
}

TRateList MakeRateList(const QByteArray &fileContents, const QString &euroLine,
                       QChar foreignSeparator, QChar ownSeparator)
{
    TRateList rates = SplitLines(fileContents);
    // GetRate takes the first match, so this line wins over one of the same name in the file.
    rates.prepend(euroLine);
    for (QString &line : rates)
        line.replace(foreignSeparator, ownSeparator);
    return rates;
}

QStringView LineName(QStringView line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView() : line.left(eq);
}

double GetRate(const TRateList &rates, QStringView code, QChar decimalSeparator)
{
    for (const QString &line : rates) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(code, Qt::CaseInsensitive) == 0)
            return StrToFloat(QStringView(line).mid(eq + 1), decimalSeparator);
    }
    // A missing code is reported by parsing empty text, which raises the same error as a malformed
    // rate.
    return StrToFloat(QStringView(), decimalSeparator);
}

double ConvertAmount(const TRateList &rates, QStringView source, QStringView target,
                     double amount, QChar decimalSeparator)
{
    const double sourceRate = GetRate(rates, source, decimalSeparator);
    const double targetRate = GetRate(rates, target, decimalSeparator);
    // Tested before dividing, since floating-point division by zero would give infinity or NaN
    // instead of an error.
    if (sourceRate == 0) {
        if (amount == 0 || std::isnan(amount))
            RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    // With a source rate of 1.25 and a target rate of 2.5, 100 becomes 80 and then 200.
    const double result = amount / sourceRate * targetRate;
    if (std::isnan(result))
        RaiseInvalidOperation();
    if (std::isinf(result))
        RaiseOverflow();
    return result;
}

bool LooksLikeRateFile(const QByteArray &bytes)
{
    for (const QString &line : SplitLines(bytes)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        long double value = 0;
        const QStringView rate = QStringView(line).mid(eq + 1);
        // The file's separator is not known here, so both are tried: "USD=1.5" and "USD=1,5" each
        // pass.
        if (TryTextToFloat(rate, QLatin1Char('.'), value)
            || TryTextToFloat(rate, QLatin1Char(','), value))
            return true;
    }
    return false;
}
