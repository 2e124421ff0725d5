#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rate table: text lines "CODE=rate", line 0 the program's own euro line,
// the rate file's lines after it in file order.
using TRateList = QStringList;

// The rate file's path: the program's folder followed by "rates.dat".
QString RateFilePath(const QString &programFolder);

// Splits 8-bit text into lines. A line ends at CR, LF or a zero byte; after
// it one CR and then one LF are skipped, so CR LF is one break and LF CR two.
// A break at the very end adds no empty line; a zero byte ends the text.
QStringList SplitLines(const QByteArray &bytes);

// The rate table of a rate file's contents: the euro line first, then the
// file's lines, with every foreign decimal separator turned into the own one.
TRateList MakeRateList(const QByteArray &fileContents, const QString &euroLine,
                       QChar foreignSeparator, QChar ownSeparator);

// The name of a line: the text before its first "="; empty when the line
// has none (a blank line, for instance).
QStringView LineName(QStringView line);

// The rate of a code: the value of the first line that holds an "=" and
// whose name equals the code regardless of case, read with the decimal
// separator. A missing code or a value that is no number raises the
// "is not a valid floating point value" error.
double GetRate(const TRateList &rates, QStringView code, QChar decimalSeparator);

// amount / rate(source) * rate(target), divided first. A zero source rate
// raises "division by zero" ("invalid operation" when the amount is 0 too);
// a result too large for a double raises "overflow".
double ConvertAmount(const TRateList &rates, QStringView source, QStringView target,
                     double amount, QChar decimalSeparator);

// True when the text has at least one line "code=number", the least a
// download must look like before it may replace a rate file.
bool LooksLikeRateFile(const QByteArray &bytes);
