// The rate table: loading a rate file, looking rates up in it, and reading
// the central bank's daily feed into one. Run with --benchmark_filter to pick
// cases; the "BigO" rows fit the growth.

#include "BenchRates.h"

#include "core/Edition.h"
#include "core/U_Rates.h"
#include "online/U_RateFeed.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// 36 lines is the rate file the server sends; the larger tables show how the
// cost grows.
void RateFileSizes(benchmark::internal::Benchmark *bench)
{
    for (int lines : {36, 1000, 10000, 100000})
        bench->Arg(lines);
    bench->Complexity(benchmark::oN);
}

TRateList RateTable(int lines)
{
    const TEditionTexts &edition = Edition();
    return MakeRateList(MakeRateFileText(lines), edition.EuroLine, edition.ForeignSeparator,
                        edition.OwnSeparator);
}

// What start-up does with the rate file: read it whole and make the table.
void BM_LoadRateFile(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QTemporaryDir folder;
    const QString path = RateFilePath(folder.path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeRateFileText(lines)) < 0) {
            state.SkipWithError("cannot write the rate file");
            return;
        }
    }
    const TEditionTexts &edition = Edition();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the rate file");
            return;
        }
        const QByteArray contents = file.readAll();
        bytes = contents.size();
        TRateList rates = MakeRateList(contents, edition.EuroLine, edition.ForeignSeparator,
                                       edition.OwnSeparator);
        benchmark::DoNotOptimize(rates);
    }
    state.SetComplexityN(lines);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadRateFile)->Apply(RateFileSizes);

// Bytes the heap holds now, mapped blocks included.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// A rate file of 4 MiB, the most a download takes, made of one line
// repeated: real rates, the shortest rate lines, or nothing but line breaks
// (a table line each). Reports the table's memory against the file's size
// ("table_x") and the most the heap held while loading, the file's bytes
// included ("peak_x", measured on a first load outside the timing).
void BM_LoadRateFile4MiB(benchmark::State &state, const char *line)
{
    constexpr qsizetype Size = 4 * 1024 * 1024;
    QByteArray contents;
    contents.reserve(Size);
    while (contents.size() < Size)
        contents += line;
    contents.truncate(Size);
    const TEditionTexts &edition = Edition();
    double table = 0;
    double peak = 0;
    {
        const double before = HeapInUse();
        QByteArray copy(contents.constData(), contents.size());
        TRateList rates =
            MakeRateList(copy, edition.EuroLine, edition.ForeignSeparator, edition.OwnSeparator);
        peak = HeapInUse() - before;
        copy = QByteArray();
        table = HeapInUse() - before;
    }
    for (auto _ : state) {
        TRateList rates = MakeRateList(contents, edition.EuroLine, edition.ForeignSeparator,
                                       edition.OwnSeparator);
        benchmark::DoNotOptimize(rates);
    }
    state.SetBytesProcessed(state.iterations() * Size);
    state.counters["table_x"] = table / double(Size);
    state.counters["peak_x"] = peak / double(Size);
}
BENCHMARK_CAPTURE(BM_LoadRateFile4MiB, rate_lines, "USD=1.0841\r\n");
BENCHMARK_CAPTURE(BM_LoadRateFile4MiB, shortest_lines, "A=1\n");
BENCHMARK_CAPTURE(BM_LoadRateFile4MiB, only_line_breaks, "\n");

// A lookup of the table's last code, the longest search.
void BM_GetRateLastCode(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const TRateList rates = RateTable(lines);
    const QString last = LastRateCode(MakeRateFileText(lines));
    const QChar separator = Edition().OwnSeparator;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRate(rates, last, separator));
    state.SetComplexityN(lines);
}
BENCHMARK(BM_GetRateLastCode)->Apply(RateFileSizes);

// One conversion between the last two codes of the table: two full searches.
void BM_ConvertAmountLastCodes(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const TRateList rates = RateTable(lines);
    const QString last = LastRateCode(MakeRateFileText(lines));
    const QString beforeLast = LastRateCode(MakeRateFileText(lines - 1));
    const QChar separator = Edition().OwnSeparator;
    double amount = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConvertAmount(rates, last, beforeLast, amount, separator));
        amount += 0.01;
    }
    state.SetComplexityN(lines);
}
BENCHMARK(BM_ConvertAmountLastCodes)->Apply(RateFileSizes);

// The everyday case: euro (the first line) into the first currency of the file.
void BM_ConvertAmountEuro(benchmark::State &state)
{
    const TRateList rates = RateTable(36);
    const QChar separator = Edition().OwnSeparator;
    const QString euro = QStringLiteral("EUR");
    const QString first = LastRateCode(MakeRateFileText(1));
    double amount = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConvertAmount(rates, euro, first, amount, separator));
        amount += 0.01;
    }
}
BENCHMARK(BM_ConvertAmountEuro);

// The daily feed of the given number of currencies, in the feed's own layout,
// with the catalogue's codes (made-up ones past its end).
QByteArray MakeRateFeed(int currencies)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
                      "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
                      "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
                      "\t<gesmes:Sender>\n\t\t<gesmes:name>European Central Bank</gesmes:name>\n"
                      "\t</gesmes:Sender>\n\t<Cube>\n\t\t<Cube time='2026-07-06'>\n";
    for (const QByteArray &line : MakeRateFileText(currencies).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            feed += "\t\t\t<Cube currency='" + line.left(eq) + "' rate='"
                    + line.mid(eq + 1).trimmed() + "'/>\n";
    }
    return feed + "\t\t</Cube>\n\t</Cube>\n</gesmes:Envelope>";
}

// A fetched feed of 32 currencies (the feed lists about 30) read into the
// rate file's text, as the rate refresh does before it writes the file.
void BM_RateFeedToRateText(benchmark::State &state)
{
    const int currencies = int(state.range(0));
    const QByteArray feed = MakeRateFeed(currencies);
    if (!RateFeedToRateText(feed, QDate(2026, 7, 6))) {
        state.SkipWithError("the made-up feed does not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RateFeedToRateText(feed, QDate(2026, 7, 6)));
    state.SetItemsProcessed(state.iterations() * currencies);
    state.SetBytesProcessed(state.iterations() * feed.size());
}
BENCHMARK(BM_RateFeedToRateText)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
