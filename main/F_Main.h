#pragma once

#include "controls/TPickerModel.h"
#include "core/TConverter.h"
#include "core/TSourceCheck.h"
#include "core/TUpdateNote.h"
#include "core/U_DateTime.h"
#include "core/U_Format.h"
#include "core/U_RateHistory.h"
#include "core/U_Rates.h"
#include "online/U_Refresh.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QToolButton;
class TAmountEdit;
class TCurrencyPicker;
class TDownload;
class TForm3;
class TForm4;
class TImage;
class TNotice;
class TRateChart;
class TResultNotice;
class TWholeHistoryFetch;

// How long the start waits for its online refresh before the window opens
// without it: a healthy network's refresh fits, and a user barely waits.
inline constexpr std::chrono::milliseconds StartUpBudget{1000};

// The age at which the open window checks for newer rates by itself: the
// age at which a start would fetch them.
inline constexpr std::chrono::milliseconds AutoCheckAge{std::chrono::hours(8)};
// How soon a check asked again after one has ended asks no server but says
// how that one ended.
inline constexpr std::chrono::seconds CheckAgainAfter{60};

// What the main window needs from outside: where the program lives, where it
// fetches from, and the clock (tests run the whole start-up in a temporary
// folder at a chosen time).
struct TMainOptions
{
    QString ExecutablePath;          // full path of the program's executable
    QString ServerUrl;               // the maker's server, no trailing slash
    QString RatesUrl;                // the rate address; empty: the maker's server's
    QString WorldRatesUrl;           // the UN's operational rates; empty: not fetched
    QString HistoryUrl;              // the central bank's 90-day history; empty: not fetched
    std::function<TInstant()> Clock; // now; Now() when empty
    // The time the online refresh may take in all (tests shorten it).
    std::chrono::milliseconds RefreshTime = DefaultRefreshTime;
    // How long the start waits for that refresh (tests lengthen it to make
    // a start wait for the whole refresh, as a fast network does).
    std::chrono::milliseconds StartUpTime = StartUpBudget;
    // How each fetch is made: the program's time-outs and the system's
    // trust store unless a test build says otherwise.
    TDownloadOptions Download;
    // How a fetched file is written into its place.
    TWriteFile WriteFile = ReplaceFileContents;
    // The kept files' places, resolved once at start-up; unset: resolved
    // here from ExecutablePath and FolderWritable.
    std::optional<TDataPaths> Paths;
    // Whether a folder may be written to (ResolveDataFile); empty: the
    // user's own right to write.
    TFolderCheck FolderWritable;
    // The moment StartUpTime counts from: the process's start, so that the
    // time the application takes to set itself up counts too. Unset: the
    // start of the refresh.
    std::optional<std::chrono::steady_clock::time_point> Started;
    // The rates' age at which the open window checks by itself (tests
    // shorten it); no check comes sooner than this after the last refresh,
    // nor sooner than an hour when the rates stay older.
    std::chrono::milliseconds AutoCheckAge = ::AutoCheckAge;
};

// The calculator window. All start-up work runs in the constructor
// (FormCreate), before the window is first shown; an online refresh that
// outlasts StartUpBudget goes on behind the open window, which takes in the
// rate file and the banner it brings when they come.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(const TMainOptions &options, QWidget *parent = nullptr);
    ~TForm2() override;

    // The about window that SpeedButton1 shows; created after this window.
    void SetAboutWindow(TForm3 *form3)
    {
        FForm3 = [form3] { return form3; };
    }
    // Or what gives it when it is first asked for: a start that never shows
    // it builds none.
    void SetAboutWindow(std::function<TForm3 *()> form3) { FForm3 = std::move(form3); }
    // What gives the rate details window when it is first opened (F2, a
    // click on the update label, Enter on it): a start that never opens it
    // builds none.
    void SetDetailsWindow(std::function<TForm4 *()> form4) { FForm4 = std::move(form4); }
    // The details window once opened; none before.
    TForm4 *DetailsWindow() const { return FDetails; }

    // Event handlers, named after control and event.
    void ed1Change(QObject *sender);
    // ed1Enter and ed2Enter make their field the source of the conversion;
    // each field raises them when the user edits it or points into it.
    void ed1Enter(QObject *sender);
    void ed2Enter(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void Image4Click(QObject *sender);
    // Opens the rate details window, or brings it to the front.
    void lab_updateClick(QObject *sender);

    // The calculator's operations; the converter does the sums and knows
    // the codes.
    void FillCurrencyPickers();
    // The currency code of an entry: its line's name in the converter's table.
    QString GetPickedCode(int position) const;
    TDateTime GetRateFileDate() const;

    // Checks for newer rates now, as F5 does: every source, whatever the
    // age of its file; what comes is taken in as a late refresh's is, and
    // the update label says how it ended. False when no check begins: one
    // still runs (or the start's refresh), or one ended less than
    // CheckAgainAfter ago, whose outcome the label then says again.
    bool CheckNow();
    // How each source's last check ended (the start's refresh's too);
    // nothing when it was never asked.
    std::optional<TSourceCheck> LastCheck(TRateSource source) const;

    // The controls, by their design names.
    QLabel *Image3 = nullptr;
    TImage *Image4 = nullptr;
    QLabel *lab_update = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    TAmountEdit *ed1 = nullptr;
    TAmountEdit *ed2 = nullptr;
    TCurrencyPicker *cur1 = nullptr;
    TCurrencyPicker *cur2 = nullptr;
    QList<QPixmap> il_flags;

signals:
    // A refresh that went on behind the open window brought a rate file,
    // and the window took it in (TakeNewRates); or a banner, now drawn.
    void RatesTaken();
    void BannerTaken();
    // That refresh has ended, whatever it brought.
    void RefreshEnded();
    // A check for newer rates (CheckNow, or the open window's own once the
    // rates are old) has begun, and has ended whatever it brought.
    void CheckStarted();
    void CheckEnded();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class TForm2Probe; // what tests look at inside the window

    void CreateControls();
    void DescribeControls();
    void WireEvents();
    void FormCreate();
    void FormDestroy();
    void RefreshOnlineData();
    void Announced(std::function<void()> handler);
    void FileReplaced(TDataKind kind);
    void FetchOver(TDataKind kind);
    void EndRefresh();
    std::unique_ptr<TDownload> MakeRefresh(TInstant now, TRefreshMode mode);
    bool StartCheck(bool asked);
    void EndCheck();
    void RecordChecks(const std::vector<TSourceCheck> &checks);
    void ArmAutoCheck();
    void SayCheckOutcome();
    void TakeNewRates();
    void TakeNewBanner();
    TPickerEntry PickerEntry(int index) const;
    void ShowUpdateDate();
    // The label in a colour of warning while the rates it shows are old.
    void ShowRatesAge(bool old);
    // Shows the note's text: on one line where the design puts it, or,
    // when its notes make it longer than the room left of the about button,
    // on two lines, broken between two notes, ending where that one line
    // ends.
    void FitUpdateLabel();
    // Tells the details window, once opened, the pair and its rates.
    void ShowDetails();
    // The details window's first opening: its chart, and what it asks for.
    void ConnectDetails();
    // The chosen pair's history as the chart draws it, from the kept
    // history and UN table, each read when first needed.
    void ShowChartSeries();
    // A newer kept history or UN table: read again where it is shown.
    void TakeNewHistory();
    void StartWholeHistory();
    void EndWholeHistory(const TSourceCheck &check);
    void DrawBannerFile();
    TInstant CurrentTime() const;
    QString ProgramFolder() const;
    // The rate file that the window reads and dates.
    QString RateFileName() const;

    TMainOptions FOptions;
    TDataPaths FPaths;
    TFormatSettings FFormatSettings;
    // The rate table (FRateList), the chosen entries and the direction.
    TConverter FConverter;
    mutable std::pair<int, TPickerEntry> FLastEntry{-2, {}}; // the last line PickerEntry made
    bool FShownOnce = false;
    // The start's refresh, while it may still bring files.
    std::unique_ptr<TDownload> FRefresh;
    // What the update label says; whether what it shows says "checking".
    TUpdateNote FUpdateNote;
    bool FShowsChecking = false;
    bool FCreated = false; // the start-up sequence has run
    // What the refresh announced before it had (while a box of the start-up
    // was open), in order.
    QList<std::function<void()>> FAnnouncedMeanwhile;

    // The notifications of each field's result (ed1's, ed2's), and the
    // update label's UN note as the last of them said it.
    TResultNotice *FResultNotices[2] = {};
    QString FHeardWorldNote;
    // The label said out once after the start when the rates it shows are
    // old: the label itself is not read out, and a user who cannot see its
    // colour must not take old rates for today's.
    TNotice *FAgeNotice = nullptr;

    // The checks: whether the user asked for the one that runs, how each
    // source's last one ended, when the last check ended and what it came
    // to, the timer of the next one the window makes by itself, and the
    // notification a screen reader hears the outcome by.
    bool FCheckAsked = false;
    std::map<TRateSource, TSourceCheck> FLastChecks;
    std::optional<TInstant> FCheckEnded;
    std::optional<TCheckNote> FCheckNote;
    QTimer FAutoCheck;
    TNotice *FCheckNotice = nullptr;

    std::function<TForm3 *()> FForm3;
    std::function<TForm4 *()> FForm4;
    TForm4 *FDetails = nullptr;
    TRateChart *FChart = nullptr; // the details window's, once it is made
    // The converter's lines the chart shows the pair of; none (-2) once a
    // table, the history or the UN table came anew. Every keystroke asks
    // the details to follow the pair, and the chart then keeps its cursor.
    std::pair<int, int> FChartedLines{-2, -2};
    // The kept history and UN table as the chart reads them: read when the
    // details window first shows a pair, never at start.
    std::optional<TRateHistory> FHistory;
    std::optional<TWorldTable> FWorldTable;
    std::unique_ptr<TWholeHistoryFetch> FWholeHistory;
    TDateTime FShownFileDate = 0; // the rate file's date as the label shows it
};
