// Writing and reading an amount, and one keystroke in ed1 of the shown main
// window: the rewrite, both conversions and the echo through ed2.

#include "controls/TAmountEdit.h"
#include "controls/U_Dialogs.h"
#include "core/U_AmountText.h"
#include "main/F_Main.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const TFormatSettings English;

void BM_FormatAmount(benchmark::State &state)
{
    long double value = 1234567.891L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatAmount(value, English));
        value += 0.01L;
    }
}
BENCHMARK(BM_FormatAmount);

void BM_ReadAmount(benchmark::State &state)
{
    const QString text = QStringLiteral("1,234,567.89");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAmount(text, English));
}
BENCHMARK(BM_ReadAmount);

void BM_Ed1Keystroke(benchmark::State &state)
{
    QTemporaryDir folder;
    QFile rates(folder.filePath(QStringLiteral("rates.dat")));
    if (!rates.open(QIODevice::WriteOnly) || rates.write("USD=1.1406\nGBP=0.8519\n") < 0) {
        state.SkipWithError("cannot write the rate file");
        return;
    }
    rates.close();
    SetDialogHook([](TDialogKind, const QString &, const QString &) {});
    TMainOptions options;
    options.ExecutablePath = folder.filePath(QStringLiteral("Vallumo"));
    options.ServerUrl = QStringLiteral("http://127.0.0.1:9");
    {
        TForm2 form(options);
        form.show();
        QApplication::processEvents();

        int changes = 0;
        QObject::connect(form.ed2, &TAmountEdit::changed, &form, [&changes] { ++changes; });
        int digit = 0;
        for (auto _ : state) {
            // A digit from 2 to 9 over the whole text (1.00 at start), a
            // different one each time, so that every keystroke changes the
            // value and runs the echo.
            form.ed1->selectAll();
            const char typed = char('2' + digit);
            digit = (digit + 1) % 8;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (typed - '0'), Qt::NoModifier,
                            QString(QLatin1Char(typed)));
            QApplication::sendEvent(form.ed1, &press);
        }
        if (changes != int(state.iterations()))
            state.SkipWithError("a keystroke did not run the conversion");
    }
    SetDialogHook({});
}
BENCHMARK(BM_Ed1Keystroke);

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
