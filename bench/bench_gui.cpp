// Filling the currency pickers of the main window from rate files of growing
// length, the whole main window creation (load, fill, first conversion,
// update label, banner) on the same files, opening a picker's list up to
// the largest rate table that may replace a rate file, and opening the rate
// details window with its chart. Runs on the offscreen platform.

#include "BenchRates.h"

#include "app/U_Application.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TRateChart.h"
#include "controls/U_Dialogs.h"
#include "core/U_RateHistory.h"
#include "core/U_Rates.h"
#include "core/U_WorldRates.h"
#include "details/F_Details.h"
#include "main/F_Main.h"
#include "online/U_banner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void RateFileSizes(benchmark::internal::Benchmark *bench)
{
    for (int lines : {36, 1000, 10000, 100000})
        bench->Arg(lines);
    bench->Complexity(benchmark::oN);
    bench->Unit(benchmark::kMillisecond);
}

// The first lines of the largest rate table that may replace a rate file
// (RateTextFault): every code of three capital letters once, 17,576 in all,
// each with a rate of the longest form allowed.
QByteArray ThreeLetterRateTable(int lines)
{
    QByteArray text;
    const QByteArray rate = "1234567890.123456789";
    static_assert(MaxRateValueLength == 20);
    for (int n = 0; n < lines && n < 26 * 26 * 26; ++n) {
        const char code[] = {char('A' + n / 676), char('A' + n / 26 % 26), char('A' + n % 26)};
        text += QByteArray(code, 3) + '=' + rate + "\r\n";
    }
    return text;
}

void ThreeLetterTableSizes(benchmark::internal::Benchmark *bench)
{
    for (int lines : {35, 151, 1000, 26 * 26 * 26})
        bench->Arg(lines);
    bench->Unit(benchmark::kMillisecond);
}

// A program folder with a fresh rate file of the given length (or text) and
// a fresh banner file, so start-up fetches nothing (and the server address
// leads nowhere should it try).
class TProgramFolder
{
public:
    explicit TProgramFolder(int lines) : TProgramFolder(MakeRateFileText(lines)) {}
    // withWorldRates: the starter UN table beside it, as the build lays it.
    explicit TProgramFolder(const QByteArray &rates, bool withWorldRates = false)
    {
        QFile file(RateFilePath(FFolder.path()));
        FReady = FFolder.isValid() && file.open(QIODevice::WriteOnly) && file.write(rates) >= 0;
        file.close();
        if (withWorldRates) {
            // Written now, so that it is not due for a fetch.
            QFile starter(QStringLiteral(VALLUMO_STARTER_WORLD_RATES));
            QFile world(WorldRatesFilePath(FFolder.path()));
            FReady = FReady && starter.open(QIODevice::ReadOnly) && world.open(QIODevice::WriteOnly)
                     && world.write(starter.readAll()) > 0;
        }
        QImage banner(468, 60, QImage::Format_RGB32);
        banner.fill(QColor(40, 90, 160));
        FReady = FReady && banner.save(GetBannerFileName(Options().ExecutablePath), "PNG");
    }
    bool Ready() const { return FReady; }

    TMainOptions Options() const
    {
        TMainOptions options;
        options.ExecutablePath = FFolder.filePath(QStringLiteral("Vallumo"));
        options.ServerUrl = QStringLiteral("http://127.0.0.1:9");
        return options;
    }

    // A main window on the folder's files, shown and painted: what a
    // benchmark of its first use makes untimed before each run.
    std::unique_ptr<TForm2> ShownWindow() const
    {
        auto form = std::make_unique<TForm2>(Options());
        form->show();
        QApplication::processEvents();
        return form;
    }

private:
    QTemporaryDir FFolder;
    bool FReady = false;
};

void BM_FillCurrencyPickers(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TProgramFolder folder(lines);
    if (!folder.Ready()) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    TForm2 form(folder.Options());
    if (form.cur2->count() != lines + 1) {
        state.SkipWithError("the main window did not load the rate file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        form.cur1->clear();
        form.cur2->clear();
        state.ResumeTiming();
        form.FillCurrencyPickers();
    }
    if (form.cur1->count() != lines + 1 || form.cur2->count() != lines + 1)
        state.SkipWithError("the pickers were not filled");
    state.SetComplexityN(lines);
    state.SetItemsProcessed(state.iterations() * (lines + 1) * 2);
}
BENCHMARK(BM_FillCurrencyPickers)->Apply(RateFileSizes);

void BM_CreateMainWindow(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TProgramFolder folder(lines);
    if (!folder.Ready()) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    for (auto _ : state) {
        auto form = std::make_unique<TForm2>(folder.Options());
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(lines);
}
BENCHMARK(BM_CreateMainWindow)->Apply(RateFileSizes);

// Opening the second picker's list for the first time in a window just
// made: the list is made, laid out and measured for its widest entry.
void BM_OpenPickerListFirst(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray table = ThreeLetterRateTable(lines);
    if (!RateTextFault(table).isEmpty()) {
        state.SkipWithError("the table may not replace a rate file");
        return;
    }
    TProgramFolder folder(table);
    if (!folder.Ready()) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = folder.ShownWindow();
        state.ResumeTiming();
        form->cur2->showPopup();
        // The list lays itself out and paints once shown.
        QApplication::processEvents();
        state.PauseTiming();
        if (!form->cur2->view()->isVisible() || form->cur2->count() != lines + 1)
            state.SkipWithError("the list did not open");
        form->cur2->hidePopup();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPickerListFirst)->Apply(ThreeLetterTableSizes);

// A local rate file of 599,186 "USD=1" lines, read as it stands (no
// download like it may replace one), or of as many different codes, alone
// or with the starter UN table beside it: opening the first (0) or the
// second (1) picker's list for the first time in a window just made.
constexpr int LocalFileLines = 599186;

// The long local file of different codes ("0000=1" on), one a line.
QByteArray DistinctCodesText()
{
    QByteArray text;
    for (int i = 0; i < LocalFileLines; ++i)
        text += QByteArray::number(i, 36).toUpper().rightJustified(4, '0') + "=1\n";
    return text;
}

void BM_OpenLongLocalList(benchmark::State &state)
{
    QByteArray text;
    if (state.range(1) == 0) {
        for (int i = 0; i < LocalFileLines; ++i)
            text += "USD=1\r\n";
    } else {
        text = DistinctCodesText();
    }
    TProgramFolder folder(text, state.range(2) != 0);
    if (!folder.Ready()) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = folder.ShownWindow();
        TCurrencyPicker *picker = state.range(0) == 0 ? form->cur1 : form->cur2;
        state.ResumeTiming();
        picker->showPopup();
        QApplication::processEvents();
        state.PauseTiming();
        if (!picker->view()->isVisible() || picker->count() < LocalFileLines + 1)
            state.SkipWithError("the list did not open");
        picker->hidePopup();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLongLocalList)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"picker", "distinct", "world"})
    ->Unit(benchmark::kMillisecond);

// Searching the second picker's list in a window just made: opening it,
// typing the letters one by one (each narrows the list; the first makes the
// search keys) and the list shown. On the starter rate file with the starter
// UN table beside it (151 entries, as a first start without network), and on
// the long local file of different codes, which is searched over its first
// TCurrencySearch::MaxSearchedEntries entries.
void BM_SearchPickerList(benchmark::State &state)
{
    QByteArray text;
    if (state.range(0) == 0) {
        QFile starter(QStringLiteral(VALLUMO_STARTER_RATES));
        if (starter.open(QIODevice::ReadOnly))
            text = starter.readAll();
    } else {
        text = DistinctCodesText();
    }
    TProgramFolder folder(text, true);
    if (text.isEmpty() || !folder.Ready()) {
        state.SkipWithError("cannot write the rate files");
        return;
    }
    const QString typed = state.range(0) == 0 ? QStringLiteral("nai") : QStringLiteral("usd");
    for (auto _ : state) {
        state.PauseTiming();
        auto form = folder.ShownWindow();
        state.ResumeTiming();
        form->cur2->showPopup();
        QApplication::processEvents();
        QAbstractItemView *list = form->cur2->view();
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(list, &press);
        }
        QApplication::processEvents();
        state.PauseTiming();
        if (!list->isVisible() || form->cur2->ListSearchText() != typed
            || list->model()->rowCount() < 1)
            state.SkipWithError("the list was not searched");
        form->cur2->hidePopup();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchPickerList)->Arg(0)->Arg(1)->ArgName("long")->Unit(benchmark::kMillisecond);

// Opening it again, once it was opened and closed.
void BM_OpenPickerListAgain(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TProgramFolder folder(ThreeLetterRateTable(lines));
    if (!folder.Ready()) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    TForm2 form(folder.Options());
    form.show();
    form.cur2->showPopup();
    QApplication::processEvents();
    form.cur2->hidePopup();
    QApplication::processEvents();
    for (auto _ : state) {
        form.cur2->showPopup();
        QApplication::processEvents();
        state.PauseTiming();
        form.cur2->hidePopup();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPickerListAgain)->Apply(ThreeLetterTableSizes);

// A kept history of the given number of business days back from
// 2026-12-31, of 32 codes among which USD and JPY.
QByteArray HistoryText(int days)
{
    QStringList codes{QStringLiteral("USD"), QStringLiteral("JPY")};
    for (int i = 0; codes.size() < 32; ++i)
        codes.append(QStringLiteral("A%1%2").arg(QChar(u'A' + i / 26), QChar(u'A' + i % 26)));
    codes.sort();
    // More than ten years are kept only of a history fetched whole.
    TRateHistory history(codes, days > 2000);
    std::vector<double> row(size_t(codes.size()));
    QDate day = QDate(2026, 12, 31);
    std::vector<QDate> dayList;
    while (int(dayList.size()) < days) {
        if (day.dayOfWeek() <= 5)
            dayList.push_back(day);
        day = day.addDays(-1);
    }
    for (auto at = dayList.rbegin(); at != dayList.rend(); ++at) {
        const int d = int(at - dayList.rbegin());
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = std::round((1 + double(c) * 7.31 + (d % 400) / 977.0) * 10000) / 10000;
        history.Append(*at, row.data());
    }
    return RateHistoryText(history);
}

// Opening the rate details window for the first time (F2), with a year of
// kept history (260 days) or the whole history (7,000 days, its chart then
// set to all of it): the window is made, the history read, the pair's series
// made, laid out and painted.
void BM_OpenRateDetails(benchmark::State &state)
{
    const int days = int(state.range(0));
    TProgramFolder folder(QByteArray("USD=1.1415\r\nJPY=160.82\r\n"));
    const QString folderPath = QFileInfo(folder.Options().ExecutablePath).absolutePath();
    QFile history(RateHistoryFilePath(folderPath));
    if (!folder.Ready() || !history.open(QIODevice::WriteOnly)
        || history.write(HistoryText(days)) <= 0) {
        state.SkipWithError("cannot write the files");
        return;
    }
    history.close();
    QString fault;
    if (!ReadRateHistoryText(HistoryText(days), &fault)) {
        state.SkipWithError(qPrintable(fault));
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto form = folder.ShownWindow();
        form->SetDetailsWindow([form = form.get()] { return new TForm4(form); });
        state.ResumeTiming();
        form->lab_updateClick(form.get());
        auto *chart = form->DetailsWindow()->findChild<TRateChart *>();
        if (chart && days > 1000)
            chart->SetRange(TChartRange::All);
        QApplication::processEvents();
        state.PauseTiming();
        if (!chart || !form->DetailsWindow()->isVisible()
            || chart->RangeEnd() - chart->RangeBegin() < std::min(days, 250)) {
            state.SkipWithError(
                qPrintable(QStringLiteral("the chart shows %1 days")
                               .arg(chart ? chart->RangeEnd() - chart->RangeBegin() : -1)));
            break;
        }
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRateDetails)->Arg(260)->Arg(7000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpApplication();
    // A box raised by start-up must not wait for a click; its text is the
    // error the run ends with.
    SetDialogHook([](TDialogKind, const QString &, const QString &text) {
        qFatal("message box during the benchmark: %s", qPrintable(text));
    });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
