#pragma once

#include "core/TConverter.h"
#include "core/TSourceCheck.h"
#include "core/TUpdateNote.h"
#include "core/U_DateTime.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One chosen currency as the details window sees it: its code, where its
// rate came from, and its rate in units per euro (nothing when the table
// has no usable rate for it).
struct TDetailsSide
{
    TChosenRate Chosen;
    std::optional<double> Rate;
    friend bool operator==(const TDetailsSide &, const TDetailsSide &) = default;
};

// The side of that line of the converter's table (none past its end).
TDetailsSide DetailsSide(const TConverter &converter, int line);

// A rate to six significant digits with the locale's decimal separator and
// digit groups, never with an exponent and without trailing zeros:
// "1.1415", "0.87604", "26,000.5", "0.000038".
QString FormatDetailsRate(double rate, const QLocale &locale);

// What the details window says, without the window: the chosen pair's rate
// both ways, where each currency's rate comes from and of which day, and
// how each source's last check ended. Dates, times and numbers are in the
// locale's formats; the words are the edition's. The window sets what it
// knows and shows the texts; each setter returns true when a text changed.
class TRateDetails
{
public:
    explicit TRateDetails(QLocale locale = QLocale());

    bool SetPair(const TDetailsSide &first, const TDetailsSide &second);
    // The converter's chosen lines.
    bool SetPair(const TConverter &converter);
    // The rate file's date (0: no rate file): the day of the central bank's
    // rates.
    bool SetFileDate(TDateTime date);
    // A source's last check; the one before is forgotten.
    bool SetCheck(const TSourceCheck &check);
    // Forgets a source's check, as at the start.
    bool ClearCheck(TRateSource source);

    // "1 EUR = 1.1415 USD" and "1 USD = 0.87604 EUR"; empty while a side has
    // no currency or no rate.
    QString Forward() const;
    QString Backward() const;
    // How the pair's rate is worked out when neither side is the euro;
    // empty otherwise.
    QString CrossNote() const;
    // Where the first's and the second's rate comes from, and its day.
    QString FirstOrigin() const;
    QString SecondOrigin() const;
    // "<source>: <when it was last checked and what came of it>".
    QString CheckLine(TRateSource source) const;
    // Every line above that is not empty, in the window's order.
    QStringList Lines() const;

private:
    QString OriginText(const TDetailsSide &side) const;
    QString OutcomeText(const TSourceCheck &check) const;
    QString DayText(QDate day) const;
    QString PairText(const TDetailsSide &from, const TDetailsSide &to) const;

    QLocale FLocale;
    TDetailsSide FFirst;
    TDetailsSide FSecond;
    TDateTime FFileDate = 0;
    std::array<std::optional<TSourceCheck>, 3> FChecks;
};
