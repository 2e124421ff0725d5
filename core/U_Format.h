#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The user's regional settings as the program uses them: one decimal and one
// thousands separator (shared by the rate reading and the amount fields) and
// the locale whose short date and long time formats the update label uses.
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(','); // a null QChar: no grouping
    QLocale Locale = QLocale::c();

    // The settings of a locale; "." when it has no decimal separator, no
    // grouping when it has no thousands separator.
    static TFormatSettings FromLocale(const QLocale &locale);
};

// Reads the program's number form: blanks (spaces only), an optional sign,
// digits with at most one decimal separator, an optional exponent ("E" or
// "e", an optional sign, digits; no digits count as 0), blanks. At least a
// digit or the separator must stand in the mantissa. Returns false for any
// other text and for a value that overflows; an underflow reads as 0.
bool TryTextToFloat(QStringView text, QChar decimalSeparator, long double &value);

// Like TryTextToFloat, but a text that cannot be read raises the
// "is not a valid floating point value" error.
double StrToFloat(QStringView text, QChar decimalSeparator);
