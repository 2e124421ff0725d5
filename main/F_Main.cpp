#include "main/F_Main.h"

#include "about/Unit3.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/U_Dialogs.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "core/U_DataFiles.h"
#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "core/U_WorldRates.h"
#include "data/U_Data.h"
#include "details/F_Details.h"
#include "online/CMSysUtils.h"
#include "online/U_History.h"
#include "online/U_banner.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

#include <QTimer>

#include <limits>
#include <new>
#include <utility>

TForm2::TForm2(const TMainOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      FOptions(options),
      FPaths(options.Paths ? *options.Paths
                           : ResolveDataPaths(options.ExecutablePath, options.FolderWritable)),
      FFormatSettings(TFormatSettings::FromLocale(QLocale())), FConverter(Edition().OwnSeparator),
      FUpdateNote(FFormatSettings.Locale)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromLatin1(DesignCaption));
    CreateControls();
    WireEvents();
    Guarded([this] { FormCreate(); });
    // What the refresh announced while a box of the start-up was open is
    // taken in now that the start-up is over.
    FCreated = true;
    for (const auto &handler : std::exchange(FAnnouncedMeanwhile, {}))
        Announced(handler);
}

TForm2::~TForm2()
{
    FormDestroy();
}

void TForm2::FormCreate()
{
    setWindowTitle(Edition().MainCaption);
    // A refresh that goes on behind the window announces every file it
    // replaces from here on, so the steps below read each file either
    // whole as it comes or before it comes, and then hear of it.
    RefreshOnlineData();
    // A folder, a pipe or a device of that name is no rate file either.
    if (!IsRegularFile(RateFileName()))
        ShowInformation(Edition().NoRatesMessage);
    else {
        TMergedRates merged = ReadMergedRates(RateFileName(), FPaths.WorldRates.Current());
        FConverter.SetRates(std::move(merged.Rates), std::move(merged.Origins));
    }
    FillCurrencyPickers();
    FConverter.SetFromSecond(false);
    ed1Change(this);
    ShowUpdateDate();
    DrawBannerFile();
    if (!FRefresh)
        ArmAutoCheck();
}

void TForm2::FormDestroy()
{
    FAutoCheck.stop();
    // A refresh still waiting for the network is stopped: its transfer
    // ends at once, a write under way is finished, and nothing more is
    // written or announced. So is a fetch of the whole history.
    FRefresh.reset();
    FWholeHistory.reset();
}

void TForm2::RefreshOnlineData()
{
    const TInstant now = CurrentTime();
    if (!OnlineRefreshDue(FPaths, now, !FOptions.WorldRatesUrl.isEmpty(),
                          !FOptions.HistoryUrl.isEmpty()))
        return;
    const auto started = FOptions.Started.value_or(std::chrono::steady_clock::now());
    FRefresh = MakeRefresh(now, TRefreshMode::Start);
    // The start waits no longer than its budget, counted from the process's
    // start, whatever the network or the disk does. The history's fetch is
    // not waited for: no start is slower for it.
    if (!FRefresh->WaitForRatesUntil(started + FOptions.StartUpTime) && FRefresh->Listen()) {
        // Not yet: the window opens with the files as they are and takes in
        // what comes later; what fails then shows nothing. The label says it
        // checks only while a rate fetch runs: none may have been made (the
        // rate file's place cannot be written, say), or it may be over
        // already while the rest still waits.
        FUpdateNote.SetChecking(FRefresh->FetchesRates()
                                && !FRefresh->FetchEnded(TDataKind::Rates));
        return;
    }
    // Ended in time: the start goes on with what it fetched. A broken
    // advertisement is reported but must not stop the start-up. A history
    // still on its way goes on behind the window; heard from here on, its
    // check is recorded once as it ends, or now if it ended meanwhile.
    const bool historyGoesOn = FRefresh->Listen();
    RecordChecks(FRefresh->Checks());
    const QString fault = FRefresh->Fault();
    if (!historyGoesOn)
        FRefresh.reset();
    if (!fault.isEmpty())
        Guarded([&] { throw TError(fault); });
}

std::unique_ptr<TDownload> TForm2::MakeRefresh(TInstant now, TRefreshMode mode)
{
    return std::make_unique<TDownload>(
        TOnlineConfig{FOptions.ServerUrl, FOptions.RatesUrl, FPaths, FOptions.WorldRatesUrl,
                      FOptions.HistoryUrl},
        now, FOptions.RefreshTime, FOptions.Download, FOptions.WriteFile, this,
        TRefreshListener{
            [this](TDataKind kind) { Announced([this, kind] { FileReplaced(kind); }); },
            [this](TDataKind kind) { Announced([this, kind] { FetchOver(kind); }); },
            [this] { Announced([this] { EndRefresh(); }); },
            [this](const TSourceCheck &check) {
                Announced([this, check] { RecordChecks({check}); });
            }},
        mode);
}

void TForm2::Announced(std::function<void()> handler)
{
    if (!FCreated)
        FAnnouncedMeanwhile.append(std::move(handler));
    else
        Guarded(handler);
}

void TForm2::FileReplaced(TDataKind kind)
{
    switch (kind) {
    case TDataKind::Rates:
        FUpdateNote.SetChecking(false);
        TakeNewRates();
        break;
    case TDataKind::Banner: TakeNewBanner(); break;
    case TDataKind::WorldRates:
        // The chart's UN months are read again too, when next shown.
        FWorldTable.reset();
        TakeNewRates();
        break;
    case TDataKind::History: TakeNewHistory(); break;
    }
}

void TForm2::FetchOver(TDataKind kind)
{
    // The label's "checking" is the rate fetch's alone: once it is over,
    // whatever it brought, the label reads as after a start that waited.
    if (kind != TDataKind::Rates)
        return;
    FUpdateNote.SetChecking(false);
    if (FShowsChecking)
        ShowUpdateDate();
}

void TForm2::EndRefresh()
{
    if (FRefresh && FRefresh->Mode() == TRefreshMode::Check) {
        EndCheck();
        return;
    }
    // The thread has ended or is about to: waiting for it costs nothing.
    if (FRefresh)
        RecordChecks(FRefresh->Checks());
    FRefresh.reset();
    ArmAutoCheck();
    emit RefreshEnded();
}

void TForm2::TakeNewRates()
{
    // A file that cannot be read now, or rates at which the amounts do not
    // convert, leave the window as it was and show nothing.
    try {
        const TAmountEdit *source = FConverter.FromSecond() ? ed2 : ed1;
        TMergedRates merged = ReadMergedRates(RateFileName(), FPaths.WorldRates.Current());
        if (!FConverter.TakeRates(std::move(merged.Rates), double(source->Value()),
                                  std::move(merged.Origins)))
            return;
    } catch (const TError &) {
        return;
    } catch (const std::bad_alloc &) {
        return;
    }
    // The field the user works in keeps its focus and its text: only the
    // other one is converted again, in the current direction. The lines are
    // the new table's: the chart shows its pair afresh.
    FChartedLines = {-2, -2};
    QWidget *const focus = QApplication::focusWidget();
    FillCurrencyPickers();
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    ed1Change(this);
    ShowUpdateDate();
    emit RatesTaken();
}

void TForm2::TakeNewBanner()
{
    // Drawn afresh on the placeholder, as at start-up; a picture that cannot
    // be drawn now leaves the banner as it was.
    QImage picture = BannerPlaceholderPicture();
    try {
        if (!DrawBanner(picture, FPaths.Banner.Current()))
            return;
    } catch (const TError &) {
        return;
    } catch (const std::bad_alloc &) {
        return;
    }
    Image4->SetPicture(picture);
    emit BannerTaken();
}

void TForm2::ShowUpdateDate()
{
    FShownFileDate = GetRateFileDate();
    FUpdateNote.SetFileDate(FShownFileDate);
    FUpdateNote.SetChoice(FConverter);
    FUpdateNote.SetRatesDay(UtcDayOf(FShownFileDate), UtcDate(CurrentTime()));
    FShowsChecking = FUpdateNote.Checking();
    ShowRatesAge(FUpdateNote.Old());
    FitUpdateLabel();
    ShowDetails();
}

void TForm2::ShowDetails()
{
    if (!FDetails)
        return;
    FDetails->ShowPair(FConverter, FShownFileDate);
    ShowChartSeries();
}

void TForm2::DrawBannerFile()
{
    if (DrawBanner(Image4->Picture(), FPaths.Banner.Current()))
        Image4->update();
}

void TForm2::FillCurrencyPickers()
{
    // One entry for each line of the rate table, made from the line when
    // it is shown or read: the pickers hold nothing per line.
    const int count = int(qMin<qsizetype>(FConverter.Count(), std::numeric_limits<int>::max()));
    FLastEntry = {-2, {}}; // made from the table before
    for (TCurrencyPicker *picker : {cur1, cur2})
        picker->SetEntries(
            count, [this](int index) { return PickerEntry(index); },
            [this](int index) { return FConverter.Code(index).toString(); });
    cur1->SetSelection(FConverter.First());
    cur2->SetSelection(FConverter.Second());
}

TPickerEntry TForm2::PickerEntry(int index) const
{
    // An old rate file may hold one code over and over: a list that asks
    // for its lines in turn gets each line's entry made once.
    const QStringView code = FConverter.Code(index);
    const int last = FLastEntry.first;
    if (index != last && (index != last + 1 || code != FConverter.Code(last)))
        FLastEntry.second = {CurrencyEntryText(code, FConverter.Origin(index).Name),
                             GetCurrencyIndex(code)};
    FLastEntry.first = index;
    return FLastEntry.second;
}

QString TForm2::GetPickedCode(int position) const
{
    return FConverter.Code(position).toString();
}

void TForm2::ed1Change(QObject *)
{
    // The pickers' selections are the chosen lines, which the converter
    // holds; it converts between their codes in its direction.
    FConverter.Choose(cur1->Selection(), cur2->Selection());
    // The label's UN note follows a change of currency; a keystroke only
    // compares the choice.
    const bool noteChanged = FCreated && FUpdateNote.SetChoice(FConverter);
    if (noteChanged)
        ShowUpdateDate();
    TAmountEdit *source = FConverter.FromSecond() ? ed2 : ed1;
    TAmountEdit *target = FConverter.FromSecond() ? ed1 : ed2;
    // With no currency on either side there is nothing to convert.
    if (const std::optional<double> amount = FConverter.Convert(double(source->Value())))
        target->SetValue(*amount);
    // The result's notification says the new note, also when the result
    // stays as it was.
    TResultNotice *notice = FResultNotices[target == ed1 ? 0 : 1];
    if (noteChanged && notice && !FUpdateNote.WorldNote().isEmpty())
        notice->Expect();
    // The details follow the pair; the same pair again changes nothing there.
    if (!noteChanged)
        ShowDetails();
}

void TForm2::ed1Enter(QObject *)
{
    FConverter.SetFromSecond(false);
}

void TForm2::ed2Enter(QObject *)
{
    FConverter.SetFromSecond(true);
}

void TForm2::SpeedButton1Click(QObject *)
{
    if (TForm3 *form3 = FForm3 ? FForm3() : nullptr)
        form3->exec();
}

void TForm2::Image4Click(QObject *)
{
    ShellOpen(FOptions.ServerUrl);
}

TDateTime TForm2::GetRateFileDate() const
{
    return GetFileDate(RateFileName());
}

QString TForm2::ProgramFolder() const
{
    return QFileInfo(FOptions.ExecutablePath).absolutePath();
}

QString TForm2::RateFileName() const
{
    return FPaths.Rates.Current();
}

TInstant TForm2::CurrentTime() const
{
    return FOptions.Clock ? FOptions.Clock() : Now();
}
