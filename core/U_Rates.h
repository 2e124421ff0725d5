#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

// The rate table: text lines "CODE=rate", line 0 the program's own euro line,
// then the rate file's lines in file order. One text and an end offset per
// line, since a string per line costs some fifty bytes in a file of a
// million short lines.
class TRateList
{
public:
    TRateList() = default;
    TRateList(std::initializer_list<QString> lines);

    qsizetype size() const { return qsizetype(FEnds.size()); }
    bool isEmpty() const { return FEnds.empty(); }
    // The line at a position from 0 to size() - 1.
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : FEnds[size_t(i - 1)];
        return QStringView(FText).mid(start, qsizetype(FEnds[size_t(i)]) - start);
    }
    QStringView operator[](qsizetype i) const { return at(i); }
    QStringView front() const { return at(0); }
    // The line at the position as a string; empty when there is none.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i).toString() : QString(); }

    void append(QStringView line);
    // Appends 8-bit text as a line, each byte one character.
    void append(QLatin1StringView line);
    // Room for this many more characters and lines.
    void reserve(qsizetype characters, qsizetype lines);
    // Replaces a character in every line.
    void replace(QChar before, QChar after) { FText.replace(before, after); }

    QStringList ToStringList() const;
    friend bool operator==(const TRateList &a, const TRateList &b)
    {
        return a.FText == b.FText && a.FEnds == b.FEnds;
    }

private:
    void CheckRoomFor(qsizetype characters) const; // throws std::bad_alloc past 4 Gi characters

    QString FText;
    std::vector<quint32> FEnds; // the end of each line in FText
};

// The rate file's path: the program's folder followed by "rates.dat".
QString RateFilePath(const QString &programFolder);

// Splits 8-bit text into lines. A line ends at CR, LF or a zero byte; after
// it one CR and then one LF are skipped, so CR LF is one break and LF CR two.
// A break at the very end adds no empty line; a zero byte ends the text.
QStringList SplitLines(const QByteArray &bytes);

// The first line as SplitLines would give it, without splitting the rest;
// nothing when the text has no line (it is empty or begins with a zero byte).
std::optional<QString> FirstLine(const QByteArray &bytes);

// The rate table of a rate file's contents: the euro line first, then the
// file's lines, every foreign decimal separator turned into the own one.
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
double ConvertAmount(const TRateList &rates, QStringView source, QStringView target, double amount,
                     QChar decimalSeparator);

// The largest rate file read or kept: a real one is under 1 KiB, and the
// largest table RateTextFault lets through some 450 KiB.
inline constexpr qint64 RateFileMaxSize = 4LL * 1024 * 1024;

// The longest rate value a new rate file may hold: room for any published
// rate, and no sane amount overflows when converted (docs/online.md).
inline constexpr qsizetype MaxRateValueLength = 20;

// Three capital letters, as every code of the catalogue is written.
bool IsRateCode(QByteArrayView code);

// A positive plain decimal (at most one "." or ","; no sign, no exponent) of
// at most MaxRateValueLength characters, so that both editions read it.
bool IsRateValue(QByteArrayView value);

// How a body's end was known: by a length it declared (Content-Length, the
// last chunk, a framed protocol) and libcurl saw whole, or only by the
// connection's close, which a cut looks just like.
enum class TBodyEnd { Declared, Closed };

// Why the text may not replace the kept rate file; empty when it may. Only a
// whole table that reads back and converts in either edition replaces it
// (the rules: docs/online.md); the kept file is read whatever it holds. Only
// a text whose end came by the close must end with a line break.
QString RateTextFault(const QByteArray &bytes, TBodyEnd end = TBodyEnd::Closed);
