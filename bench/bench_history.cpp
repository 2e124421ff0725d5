// The central bank's rate history: reading a kept history of some 7,000
// days (the whole history since 1999) of 32 codes, as the chart does when it
// opens, making a pair's series from it, and reading the bank's whole XML.

#include "core/U_RateHistory.h"
#include "online/U_History.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A history of the given number of days back from 2026-12-31 of 32 codes,
// every rate of six or seven significant digits as the bank writes them.
TRateHistory MakeHistory(int days)
{
    QStringList codes;
    for (int i = 0; i < 32; ++i)
        codes.append(QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26) + QStringLiteral("X"));
    codes.sort();
    codes[31] = QStringLiteral("USD");
    codes[30] = QStringLiteral("JPY");
    codes.sort();
    TRateHistory history(codes);
    std::vector<double> row(32);
    const QDate first = QDate(2026, 12, 31).addDays(-days + 1);
    for (int d = 0; d < days; ++d) {
        for (int c = 0; c < 32; ++c)
            row[size_t(c)] = std::round((1 + c * 7.31 + (d % 400) / 977.0) * 10000) / 10000;
        history.Append(first.addDays(d), row.data());
    }
    return history;
}

// The kept file read whole and into the table, as the chart's window reads
// it: the figure is the time per read.
void BM_ReadKeptHistory(benchmark::State &state)
{
    const int days = int(state.range(0));
    QTemporaryDir folder;
    const QString path = RateHistoryFilePath(folder.path());
    const QByteArray text = RateHistoryText(MakeHistory(days));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the kept history");
            return;
        }
    }
    if (ReadRateHistoryFile(path).DayCount() != days) {
        state.SkipWithError("the kept history does not read back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRateHistoryFile(path));
    state.SetItemsProcessed(state.iterations() * days);
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ReadKeptHistory)->Arg(90)->Arg(7000)->Unit(benchmark::kMillisecond);

// What the chart draws: the yen per dollar, crossed through the euro.
void BM_PairSeries(benchmark::State &state)
{
    const TRateHistory history = MakeHistory(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PairSeries(history, u"USD", u"JPY"));
    state.SetItemsProcessed(state.iterations() * history.DayCount());
}
BENCHMARK(BM_PairSeries)->Arg(7000)->Unit(benchmark::kMicrosecond);

// The whole history's XML, read as the fetch on demand checks it.
void BM_ReadWholeHistoryFeed(benchmark::State &state)
{
    const TRateHistory history = MakeHistory(7000);
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gesmes:Envelope "
                      "xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
                      "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><Cube>";
    for (qsizetype d = history.DayCount() - 1; d >= 0; --d) {
        feed += "<Cube time=\"" + history.Day(d).toString(Qt::ISODate).toLatin1() + "\">";
        for (qsizetype c = 0; c < history.Codes().size(); ++c)
            feed += "<Cube currency=\"" + history.Codes()[c].toLatin1() + "\" rate=\""
                    + HistoryRateText(history.Rate(d, c)) + "\"/>";
        feed += "</Cube>\n";
    }
    feed += "</Cube></gesmes:Envelope>";
    if (!ReadHistoryFeed(feed, QDate(2027, 1, 1), HistoryFeed::WholeMaxSize)) {
        state.SkipWithError("the made-up feed does not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReadHistoryFeed(feed, QDate(2027, 1, 1), HistoryFeed::WholeMaxSize));
    state.SetBytesProcessed(state.iterations() * feed.size());
    state.counters["feed_bytes"] = double(feed.size());
}
BENCHMARK(BM_ReadWholeHistoryFeed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
