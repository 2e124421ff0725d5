#pragma once

#include "core/U_Rates.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// Where the rate of a line came from. The rate file's lines have no origin
// of their own; a line that another source filled in names it and the day
// its rate took effect.
struct TRateOrigin
{
    QString Source; // empty: the rate file
    QDate Day;
    QString Name = {}; // the source's name of a currency the catalogue does not know
    friend bool operator==(const TRateOrigin &, const TRateOrigin &) = default;
};

// The origins of a table's lines: the lines from First on have one each (a
// default one for a line of the rate file's), the lines before First and
// past the last have none. Another source's lines follow the rate file's,
// so a rate file of many lines costs nothing here.
struct TRateOrigins
{
    TRateOrigins() = default;
    // The origins of the lines from 0 on.
    TRateOrigins(std::initializer_list<TRateOrigin> lines) : Lines(lines) {}

    qsizetype First = 0;
    std::vector<TRateOrigin> Lines;

    // The origin of a line; the rate file's (none) outside the lines kept.
    TRateOrigin At(qsizetype line) const
    {
        return line >= First && line - First < qsizetype(Lines.size()) ? Lines[size_t(line - First)]
                                                                        : TRateOrigin();
    }
};

// The calculator without its window: the rate table, the two chosen entries
// (entry i of either picker is line i), and which side is the source. It
// converts amount / rate(source) * rate(target), and it takes in a new table
// while the window is open, keeping what the user chose.
class TConverter
{
public:
    // The table is read with the edition's own decimal separator, which
    // MakeRateList writes every rate in.
    explicit TConverter(QChar rateSeparator);

    // A fresh table, chosen as at start-up: the euro's line first, the
    // table's next line second (none when the table is shorter). Lines
    // without an origin are the rate file's.
    void SetRates(TRateList rates, TRateOrigins origins = {});
    const TRateList &RateList() const { return FRateList; }
    qsizetype Count() const { return FRateList.size(); }
    // The code of a line (its name); empty past the end.
    QStringView Code(qsizetype line) const;
    TRateOrigin Origin(qsizetype line) const;

    // The chosen lines, -1 for a side with none.
    void Choose(int first, int second);
    int First() const { return FFirst; }
    int Second() const { return FSecond; }

    void SetFromSecond(bool fromSecond) { FFromSecond = fromSecond; }
    bool FromSecond() const { return FFromSecond; }

    double GetRate(QStringView code) const;
    double ConvertAmount(QStringView source, QStringView target, double amount) const;
    // The source side's amount in the target side's currency; nothing when
    // a side has no currency chosen. Raises as ConvertAmount does.
    std::optional<double> Convert(double sourceAmount) const;

    // Takes a table that came while the window was open. Each side keeps
    // its currency where the new table has it and starts afresh otherwise,
    // as at start-up. A table at which the source amount does not convert
    // is refused: the converter stays as it was and false is returned.
    bool TakeRates(TRateList rates, double sourceAmount, TRateOrigins origins = {});

private:
    int Position(QStringView code, int otherwise) const;

    QChar FRateSeparator;
    TRateList FRateList;
    TRateOrigins FOrigins;
    int FFirst = -1;
    int FSecond = -1;
    bool FFromSecond = false;
};

// The rate table of the rate file at that path, as the edition reads it:
// its own euro line first and every rate in its own decimal separator. A
// file too large raises the edition's error.
TRateList ReadRateFile(const QString &fileName);
