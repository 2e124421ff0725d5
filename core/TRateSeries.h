#pragma once

#include <QDate>
#include <QString>

#include <vector>

// One day's rate of a pair: units of the second currency per one of the
// first.
struct TRatePoint
{
    QDate Day;
    double Rate = 0;
    friend bool operator==(const TRatePoint &, const TRatePoint &) = default;
};

// How a pair's rate moves over time, as its sources know it.
enum class TSeriesKind {
    Daily,   // a rate per business day (the central bank's history)
    Monthly, // a rate per month, each valid from its day until the next (the UN's)
    Fixed,   // a parity fixed by law: one rate, no history to draw
};

// How far back from its newest day the chart shows a pair's history, in
// the order the details window's range chooser lists them.
enum class TChartRange {
    Month,
    ThreeMonths,
    Year,
    All, // all that is kept
};

// A pair's history: what the details window charts.
struct TRateSeries
{
    QString First;  // the code one unit of which Rate prices
    QString Second; // the code Rate is counted in
    TSeriesKind Kind = TSeriesKind::Daily;
    std::vector<TRatePoint> Points; // ascending by day, one per day at most
};
