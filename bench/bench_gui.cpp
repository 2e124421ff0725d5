// Filling the currency pickers of the main window from rate files of growing
// length, and the whole main window creation (load, fill, first conversion,
// update label, banner) on the same files. Runs on the offscreen platform.

#include "BenchRates.h"

#include "app/U_Application.h"
#include "controls/TCurrencyPicker.h"
#include "main/F_Main.h"
#include "main/U_Dialogs.h"
#include "main/U_Rates.h"
#include "online/U_banner.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void RateFileSizes(benchmark::internal::Benchmark *bench)
{
    for (int lines : {36, 1000, 10000, 100000})
        bench->Arg(lines);
    bench->Complexity(benchmark::oN);
    bench->Unit(benchmark::kMillisecond);
}

// A program folder with a fresh rate file of the given length and a fresh
// banner file, so start-up fetches nothing (and the server address leads
// nowhere should it try).
class TProgramFolder
{
public:
    explicit TProgramFolder(int lines)
    {
        QFile file(RateFilePath(FFolder.path()));
        FReady = FFolder.isValid() && file.open(QIODevice::WriteOnly)
                 && file.write(MakeRateFileText(lines)) >= 0;
        file.close();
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
    if (form.RateList().size() != lines + 1) {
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
