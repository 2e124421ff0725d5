// The main window's checks for newer rates: F5's, and the window's own once
// the rates are old; how each source's last check ended, and what the label
// and a screen reader are told of a check the user asked for.
#include "main/F_Main.h"

#include "controls/TResultNotice.h"
#include "details/F_Details.h"
#include "online/CMSysUtils.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <utility>

bool TForm2::CheckNow()
{
    return StartCheck(true);
}

bool TForm2::StartCheck(bool asked)
{
    // One at a time, and not while the start's refresh still runs.
    if (FRefresh)
        return false;
    const TInstant now = CurrentTime();
    // Asked again at once, the last check's outcome is the answer: no
    // server is asked twice a minute.
    if (asked && FCheckEnded && FCheckNote && now >= *FCheckEnded
        && now - *FCheckEnded < CheckAgainAfter) {
        FUpdateNote.SetCheckOutcome(FCheckNote);
        ShowUpdateDate();
        SayCheckOutcome();
        return false;
    }
    FAutoCheck.stop();
    FCheckAsked = asked;
    // The last outcome said is not this check's, whoever began it.
    FUpdateNote.SetCheckOutcome(std::nullopt);
    FRefresh = MakeRefresh(now, TRefreshMode::Check);
    emit CheckStarted();
    const bool running = FRefresh->Listen();
    // What was written before the window listened is taken in now; what
    // comes later is heard.
    for (const TDataKind kind : FRefresh->ArrivedUnheard())
        FileReplaced(kind);
    if (!running) {
        EndCheck();
        return true;
    }
    FUpdateNote.SetChecking(FRefresh->FetchesRates() && !FRefresh->FetchEnded(TDataKind::Rates));
    ShowUpdateDate();
    return true;
}

void TForm2::EndCheck()
{
    const std::vector<TSourceCheck> checks = FRefresh->Checks();
    FRefresh.reset();
    RecordChecks(checks);
    FCheckEnded = CurrentTime();
    const QDateTime ended = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(FCheckEnded->time_since_epoch())
            .count());
    FCheckNote = CheckNoteOf(checks, ended.time());
    FUpdateNote.SetChecking(false);
    if (FCheckAsked)
        FUpdateNote.SetCheckOutcome(FCheckNote);
    ShowUpdateDate();
    if (std::exchange(FCheckAsked, false))
        SayCheckOutcome();
    ArmAutoCheck();
    emit CheckEnded();
}

void TForm2::RecordChecks(const std::vector<TSourceCheck> &checks)
{
    for (const TSourceCheck &check : checks) {
        FLastChecks[check.Source] = check;
        if (FDetails)
            FDetails->ShowCheck(check);
    }
}

std::optional<TSourceCheck> TForm2::LastCheck(TRateSource source) const
{
    const auto found = FLastChecks.find(source);
    return found == FLastChecks.end() ? std::nullopt : std::optional(found->second);
}

void TForm2::ArmAutoCheck()
{
    // Due when the rates pass the age, counted from the rate file's date,
    // which every refresh that kept rates sets anew; rates that stay older
    // (no network) are asked for again after an hour, not at once.
    using std::chrono::milliseconds;
    const milliseconds age = FOptions.AutoCheckAge;
    const milliseconds floor = std::min<milliseconds>(age, std::chrono::hours(1));
    const TDateTime fileDate = GetRateFileDate();
    milliseconds delay = floor;
    if (fileDate != 0) {
        const double elapsed = (LocalDateTime(CurrentTime()) - fileDate) * 86400000.0;
        delay =
            std::clamp(age - milliseconds(qint64(std::clamp(elapsed, -1e12, 1e12))), floor, age);
    }
    FAutoCheck.start(int(std::min<qint64>(delay.count(), std::numeric_limits<int>::max())));
}

void TForm2::SayCheckOutcome()
{
    // Heard as the label ends, without the dot that sets it off.
    QString message = FUpdateNote.CheckOutcomeText().trimmed();
    if (message.startsWith(u'·'))
        message = message.sliced(1).trimmed();
    if (FCheckNotice && !message.isEmpty())
        FCheckNotice->Say(message);
}
