// What the main window tells the rate details window, which it makes when
// first opened: the pair, its history for the chart, each source's last
// check; and what it does for it: a check, the whole history.
#include "main/F_Main.h"

#include "controls/TRateChart.h"
#include "controls/U_Dialogs.h"
#include "core/U_WorldRates.h"
#include "details/F_Details.h"
#include "online/CMSysUtils.h"
#include "online/U_History.h"

#include <utility>

void TForm2::lab_updateClick(QObject *)
{
    if (!FDetails && FForm4) {
        FDetails = FForm4();
        if (FDetails)
            ConnectDetails();
        ShowDetails();
    }
    if (!FDetails)
        return;
    FDetails->show();
    FDetails->raise();
    FDetails->activateWindow();
}

void TForm2::ConnectDetails()
{
    FChart = new TRateChart(FFormatSettings.Locale);
    FChart->setObjectName(QStringLiteral("chart"));
    FDetails->SetChart(FChart);
    for (const auto &[source, check] : FLastChecks)
        FDetails->ShowCheck(check);
    connect(FDetails, &TForm4::CheckRequested, this, [this] { Guarded([this] { CheckNow(); }); });
    connect(this, &TForm2::CheckStarted, FDetails, &TForm4::CheckStarted);
    connect(this, &TForm2::CheckEnded, FDetails, &TForm4::CheckEnded);
    connect(FDetails, &TForm4::RangeChosen, this, [this](int range) {
        if (FChart && range >= int(TChartRange::Month) && range <= int(TChartRange::All))
            FChart->SetRange(TChartRange(range));
    });
    connect(FDetails, &TForm4::WholeHistoryRequested, this,
            [this] { Guarded([this] { StartWholeHistory(); }); });
    // A cancel ends the transfer at once; nothing of it is kept.
    connect(FDetails, &TForm4::WholeHistoryCancelled, this, [this] { FWholeHistory.reset(); });
}

void TForm2::ShowChartSeries()
{
    if (!FChart)
        return;
    const std::pair lines{FConverter.First(), FConverter.Second()};
    if (std::exchange(FChartedLines, lines) == lines)
        return;
    if (!FHistory)
        FHistory = ReadRateHistoryFile(FPaths.History.Current());
    if (!FWorldTable)
        FWorldTable = ReadWorldRatesFile(FPaths.WorldRates.Current());
    const QString first = FConverter.Code(FConverter.First()).toString().toUpper();
    const QString second = FConverter.Code(FConverter.Second()).toString().toUpper();
    // A parity fixed by law is said, not drawn; a side at a UN rate has the
    // UN's months; two currencies the bank quotes have its days.
    const QLatin1String un(WorldSource);
    TRateSeries world = WorldPairSeries(*FWorldTable, *FHistory, first, second);
    const bool monthly = FConverter.Origin(FConverter.First()).Source == un
                         || FConverter.Origin(FConverter.Second()).Source == un;
    if (world.Kind == TSeriesKind::Fixed || monthly)
        FChart->SetSeries(world);
    else
        FChart->SetSeries(PairSeries(*FHistory, first, second));
}

void TForm2::TakeNewHistory()
{
    // Read again only where it is shown; a start never reads it.
    FHistory.reset();
    FWorldTable.reset();
    FChartedLines = {-2, -2};
    ShowChartSeries();
}

void TForm2::StartWholeHistory()
{
    if (FWholeHistory)
        return;
    TOnlineConfig config{FOptions.ServerUrl, FOptions.RatesUrl, FPaths, FOptions.WorldRatesUrl,
                         FOptions.HistoryUrl};
    FWholeHistory = std::make_unique<TWholeHistoryFetch>(
        config, FOptions.Download, this,
        [this](qint64 received, qint64 expected) {
            // What was on its way when the user cancelled is not shown.
            if (FDetails && FWholeHistory)
                FDetails->SetWholeHistoryProgress(received, expected);
        },
        [this](const TSourceCheck &check) { EndWholeHistory(check); }, FOptions.WriteFile);
}

void TForm2::EndWholeHistory(const TSourceCheck &check)
{
    // Told on this thread once the fetch's thread is done with it.
    FWholeHistory.reset();
    RecordChecks({check});
    if (FDetails)
        FDetails->WholeHistoryEnded();
    if (check.Result == TCheckResult::Newer || check.Result == TCheckResult::Current)
        TakeNewHistory();
}
