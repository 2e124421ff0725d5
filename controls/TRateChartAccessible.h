#pragma once

class TRateChart;

// What a screen reader is told of a rate chart: a chart named after its
// pair ("EUR/USD rate history") whose description sums the range up (its
// first and last day, its lowest and highest rate with their days, the
// change in per cent; or that the rates are monthly, fixed by law or not
// kept yet). Its children are the range's days, each named with its date
// and rate; the one under the cursor has the focus while the chart has it,
// so that each move of the cursor is heard once, as the new day's date and
// rate (a focus moving to another object is what every screen reader speaks).

// The chart's own interface, before Qt's plain one; the chart marks itself.
void MarkAsRateChart(TRateChart *chart);

// The chart shows other days (another series or range): the interfaces of
// the old days go, and a screen reader hears of the new name and summary.
void RateChartDaysChanged(TRateChart *chart);

// The cursor moved: the day it is on takes the focus, when the chart has it.
void RateChartCursorMoved(TRateChart *chart);
