#pragma once

#include "core/TRateSeries.h"
#include "core/U_DateTime.h"
#include "core/U_WorldRates.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The central bank's history of its daily reference rates, as the program
// keeps it in rates-history.dat: one line per business day, oldest first.
namespace RateHistory {

// The first day the bank published reference rates: a history that begins
// there is the whole history.
inline QDate FirstDay()
{
    return QDate(1999, 1, 4);
}

// A history that is not whole keeps at most this many years back from its
// newest day: the 90-day fetches pile up with use, but not for ever.
inline constexpr int KeptYears = 10;

// Even a whole history keeps no more days than this: the bank publishes
// some 256 a year, so this is past the year 2045.
inline constexpr qsizetype MaxDays = 12000;

// The most codes a history holds: the bank has quoted some 40 in all, and
// the table takes a rate slot for every code on every day.
inline constexpr qsizetype MaxCodes = 200;

// The largest kept file read: a whole history of 12,000 days at 40 codes
// is some 5 MB in the kept form.
inline constexpr qint64 MaxFileSize = 32LL * 1024 * 1024;

} // namespace RateHistory

// The kept history: the days ascending, each day's rate of each code in
// units per euro, NaN where the bank did not quote the code that day. One
// code list and one flat array of rates (day by day, a row of every code),
// so that 7,000 days of 40 codes are a few hundred kilobytes of doubles and
// no string per rate.
class TRateHistory
{
public:
    // It holds every day since RateHistory::FirstDay(): set by a fetch of the
    // whole history, kept in the file, kept by every merge.
    bool Whole = false;

    qsizetype DayCount() const { return qsizetype(FDays.size()); }
    bool IsEmpty() const { return FDays.empty(); }
    const QStringList &Codes() const { return FCodes; }
    QDate Day(qsizetype day) const { return QDate::fromJulianDay(FDays[size_t(day)]); }
    QDate FirstDay() const { return IsEmpty() ? QDate() : Day(0); }
    QDate LastDay() const { return IsEmpty() ? QDate() : Day(DayCount() - 1); }
    // The position of a code in Codes(), or -1.
    qsizetype CodeIndex(QStringView code) const;
    // The rate of the code at that position on that day; NaN when not quoted.
    double Rate(qsizetype day, qsizetype code) const
    {
        return FRates[size_t(day) * size_t(FCodes.size()) + size_t(code)];
    }
    // The position of the newest day at or before the day; -1 when none.
    qsizetype DayAtOrBefore(QDate day) const;

    // Builds a history from a code list (each three capitals, once) and
    // its days: each day after the one before, with a rate or NaN per code.
    // Used by the readers; Append refuses (false) a day out of order or a
    // row of the wrong width.
    TRateHistory() = default;
    explicit TRateHistory(QStringList codes, bool whole = false);
    bool Append(QDate day, const double *rates);

    friend bool operator==(const TRateHistory &, const TRateHistory &);

private:
    QStringList FCodes;
    std::vector<qint64> FDays; // Julian day numbers
    std::vector<double> FRates;
};

// The kept history's path: the program's folder followed by
// "rates-history.dat".
QString RateHistoryFilePath(const QString &programFolder);

// A rate as the kept form writes it: the shortest decimal that reads back
// as the same double, without an exponent.
QByteArray HistoryRateText(double rate);

// Whether a rate read from outside may be kept: positive, finite, and its
// kept text a rate IsRateValue takes (a rate of 20 nines reads as 1e20,
// whose text is 21 characters long).
bool IsKeptRate(double rate);

// The rate of a text from outside (a body or the kept file): a rate
// IsRateValue takes ("." or "," its separator) that IsKeptRate keeps;
// nothing otherwise.
std::optional<double> ReadHistoryRate(QByteArrayView text);

// The kept form, CR LF line ends:
//   "VALLUMO-RATE-HISTORY<TAB>1<TAB>whole" (or "part")
//   the codes, tab-separated, in code order
//   one line per day, oldest first: "YYYY-MM-DD<TAB>rate<TAB>rate..." with an
//   empty field for a code the bank did not quote that day.
QByteArray RateHistoryText(const TRateHistory &history);

// The history of a kept text, or nothing when it is not of that form: the
// header, codes of three capitals each once and in order (at most MaxCodes),
// every day real, after the one before and with a field per code, each rate
// empty or one IsRateValue takes, at least one rate a day, at most MaxDays.
// *fault (when given) says why.
std::optional<TRateHistory> ReadRateHistoryText(const QByteArray &text, QString *fault = nullptr);

// The kept history, or an empty one when the file is missing, no regular
// file (OpenRegularFile: a pipe, a device, a folder, or a link to one),
// larger than RateHistory::MaxFileSize or not of the kept form.
TRateHistory ReadRateHistoryFile(const QString &path);

// A fetched history laid over the kept one day by day, the fetched day
// winning; the codes of both. Whole when either is. A history that is not
// whole keeps the days of at most KeptYears back from its newest day; any
// keeps at most MaxDays, the newest. A code left without any rate goes.
TRateHistory MergeHistory(const TRateHistory &kept, const TRateHistory &fetched);

// Units of second per one first, day by day, crossed through the euro (EUR
// is 1 every day, a currency tied to the euro by law its parity): only the
// days on which the bank quoted both. Kind Daily; no point for a code the
// history lacks.
TRateSeries PairSeries(const TRateHistory &history, QStringView first, QStringView second);

// The series of a pair whose side the bank does not quote but the UN table
// does. The kept table holds one rate per code, so the series has a point
// per kept month: the UN's newest. Kind Monthly, crossed as the converter
// crosses (MergeWorldRates): a code the bank quotes at the bank's rate of
// the UN rate's day (or the newest before it), a UN code through the bank's
// dollar, or the UN's own euro rate without one. A pair of the euro and a
// currency tied to it by law (or two such currencies) is Kind Fixed with one
// point, dated by the newest day known. No point when a side is unknown.
TRateSeries WorldPairSeries(const TWorldTable &world, const TRateHistory &history,
                            QStringView first, QStringView second);
