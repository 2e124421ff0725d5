// The rate history chart: a series set and its first paint, from a year of
// days to a whole history of about 7,000, at 100 % and 200 %; and a move of
// its cursor with the repaint that follows, in a shown chart. Runs on the
// offscreen platform.

#include "controls/TRateChart.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// Business days back from 18 Dec 2026, a rate that wanders as rates do.
TRateSeries History(int days)
{
    TRateSeries series{QStringLiteral("EUR"), QStringLiteral("USD"), TSeriesKind::Daily, {}};
    QDate day(2026, 12, 18);
    for (int n = 0; n < days; day = day.addDays(-1)) {
        if (day.dayOfWeek() > 5)
            continue;
        series.Points.push_back({day, 1.1 + 0.1 * std::sin(n * 0.01) + 0.01 * std::sin(n * 0.7)});
        ++n;
    }
    std::reverse(series.Points.begin(), series.Points.end());
    return series;
}

// Arguments: the days, the device pixel ratio.
void Sizes(benchmark::internal::Benchmark *bench)
{
    for (int days : {260, 7000})
        for (int ratio : {1, 2})
            bench->Args({days, ratio});
    bench->ArgNames({"days", "ratio"});
    bench->Unit(benchmark::kMillisecond);
}

// What the details window does when it opens: the series in, all of it in
// range, and the first paint of the chart at its size.
void BM_ChartSetSeriesFirstPaint(benchmark::State &state)
{
    const TRateSeries series = History(int(state.range(0)));
    const int ratio = int(state.range(1));
    TRateChart chart(QLocale(QLocale::English, QLocale::UnitedStates));
    chart.resize(480, 240);
    chart.SetRange(TChartRange::All);
    QImage image(chart.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        chart.SetSeries(series);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartSetSeriesFirstPaint)->Apply(Sizes);

// A cursor move in a shown chart and the repaint of what it changed, as the
// event loop does it; with "whole" the whole chart is repainted instead,
// for comparison.
void BM_ChartCursorMove(benchmark::State &state)
{
    const TRateSeries series = History(int(state.range(0)));
    const bool whole = state.range(1) != 0;
    TRateChart chart(QLocale(QLocale::English, QLocale::UnitedStates));
    chart.resize(480, 240);
    chart.SetRange(TChartRange::All);
    chart.SetSeries(series);
    chart.show();
    QApplication::processEvents();
    int at = chart.RangeEnd() - 1;
    int step = -1;
    for (auto _ : state) {
        if (at + step < chart.RangeBegin() || at + step >= chart.RangeEnd())
            step = -step;
        at += step;
        chart.SetCursor(at);
        if (whole)
            chart.repaint();
        else
            QApplication::processEvents();
    }
}
BENCHMARK(BM_ChartCursorMove)
    ->ArgNames({"days", "whole"})
    ->Args({260, 0})
    ->Args({7000, 0})
    ->Args({7000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
