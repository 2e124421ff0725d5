#pragma once

#include "core/TRateDetails.h"
#include "core/TRateSeries.h"
#include "core/TSourceCheck.h"
#include "core/U_DateTime.h"

#include <QDialog>
#include <QLocale>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class TConverter;


// The rate details window: the chosen pair's rate both ways, where each
// currency's rate comes from, each source's last check, a button to check
// now, and room for the pair's chart with its range and a fetch of the
// whole history. Modeless: the main window stays live beside it and tells
// it every change of the pair or the rates (ShowPair). Escape closes it;
// closing only hides it, so that the next open shows it again. It fetches
// nothing itself: what it asks for it signals, and what comes is set.
class TForm4 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm4(QWidget *parent = nullptr, QLocale locale = QLocale());

    // The controls, by their design names.
    QLabel *lab_forward = nullptr;  // "1 EUR = 1.1415 USD"
    QLabel *lab_backward = nullptr; // "1 USD = 0.87604 EUR"
    QLabel *lab_cross = nullptr;    // how a pair without the euro is worked out
    QLabel *lab_origin1 = nullptr;
    QLabel *lab_origin2 = nullptr;
    QLabel *lab_check_ecb = nullptr;
    QLabel *lab_check_un = nullptr;
    QLabel *lab_check_history = nullptr;
    QPushButton *btn_check = nullptr;
    QComboBox *cb_range = nullptr;
    QPushButton *btn_whole = nullptr;
    QProgressBar *pb_whole = nullptr;
    QPushButton *btn_cancel = nullptr;
    QWidget *pan_chart = nullptr; // the chart's place; SetChart fills it

    // Puts the chart into its place; the window takes it over. A chart set
    // before goes. Nothing: the empty place again.
    void SetChart(QWidget *chart);
    QWidget *Chart() const { return FChart; }

    const TRateDetails &Details() const { return FDetails; }
    bool Checking() const { return FChecking; }
    bool FetchingWholeHistory() const { return FWholeHistory; }

public slots:
    // The main window's chosen pair and its rates, and the rate file's date
    // (0: none); called after every change of either.
    void ShowPair(const TConverter &converter, TDateTime fileDate);
    // How a source's last check ended.
    void ShowCheck(const TSourceCheck &check);
    // While a check runs, the button waits and says so.
    void SetChecking(bool checking);
    void CheckStarted() { SetChecking(true); }
    void CheckEnded() { SetChecking(false); }
    // The whole history's fetch: how much has come of how much (total 0 or
    // less: not known yet), and its end, however it ended.
    void SetWholeHistoryProgress(qint64 received, qint64 total);
    void WholeHistoryEnded();

signals:
    // The button or F5: check every source now.
    void CheckRequested();
    // The range chooser: a TChartRange.
    void RangeChosen(int range);
    void WholeHistoryRequested();
    void WholeHistoryCancelled();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void CreateControls();
    void DescribeControls();
    void WireEvents();
    void ShowTexts();
    void FitHeight();
    void ShowWholeHistory();
    void RequestCheck();
    void CentreOverOwner();

    TRateDetails FDetails;
    QVBoxLayout *FChartLayout = nullptr;
    QWidget *FChart = nullptr;
    bool FChecking = false;
    bool FWholeHistory = false;
    bool FShownOnce = false;
};
