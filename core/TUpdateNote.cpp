/*
 * Builds the update label's sentence from state that the setters store piece by piece. The two
 * chosen currencies and today's day feed a cached world note, which MakeWorldNote rebuilds when
 * either changes, while the file's age, the checking mark and the check outcome are worked out
 * anew in each Text call. Setters report a change so that a caller can skip a redraw. CheckNoteOf
 * stands apart: it boils the sources' checks down to the one note that SetCheckOutcome takes.
 */
#include "core/TUpdateNote.h"

#include "core/Edition.h"
#include "core/U_WorldRates.h"

#include <utility>

TChosenRate ChosenRate(const TConverter &converter, int line)
{
    return {converter.Code(line).toString(), converter.Origin(line)};
}

TUpdateNote::TUpdateNote(QLocale locale) : FLocale(std::move(locale))
{
}

bool TUpdateNote::SetFileDate(TDateTime date)
{
    // A file date is a reading in two-second steps: equal or not.
    return std::exchange(FFileDate, date) != date;
}

bool TUpdateNote::SetChoice(const TChosenRate &first, const TChosenRate &second)
{
    // A keystroke sets the same choice again: only a new one makes a note.
    if (first == FFirst && second == FSecond)
        return false;
    FFirst = first;
    FSecond = second;
    // Both sides are in place before the note is made from them. The answer is whether the note
    // changed, so a new pair that yields the same note returns false.
    return MakeWorldNote();
}

bool TUpdateNote::MakeWorldNote()
{
    QString note = WorldRateNote(FFirst.Code, FFirst.Origin, FSecond.Code, FSecond.Origin, FToday);
    if (note == FWorldNote)
        return false;
    FWorldNote = std::move(note);
    return true;
}

bool TUpdateNote::SetChoice(const TConverter &converter)
{
    // Every keystroke comes here: the same choice costs no copy of a code.
    const auto same = [&converter](int line, const TChosenRate &chosen) {
        return converter.Code(line) == chosen.Code && converter.Origin(line) == chosen.Origin;
    };
    const int first = converter.First();
    const int second = converter.Second();
    if (same(first, FFirst) && same(second, FSecond))
        return false;
    return SetChoice(ChosenRate(converter, first), ChosenRate(converter, second));
}

bool TUpdateNote::SetChecking(bool checking)
{
    return std::exchange(FChecking, checking) != checking;
}

bool TUpdateNote::SetRatesDay(QDate ratesDay, QDate utcToday)
{
    // Every redraw of the label sets the day again: only a new one makes
    // the note anew.
    if (ratesDay == FRatesDay && utcToday == FToday)
        return false;
    // A new day need not show: going from 6 to 7 days old keeps the age hidden, and at 8 days it
    // appears. Hence the whole text is compared.
    const QString before = Text();
    FRatesDay = ratesDay;
    FToday = utcToday;
    // Reads FToday, so it must follow the assignment above; the text comparison below covers its
    // result.
    MakeWorldNote();
    return Text() != before;
}

std::optional<qint64> TUpdateNote::RatesAgeDays() const
{
    if (!FRatesDay.isValid() || !FToday.isValid() || FFileDate == 0)
        return std::nullopt;
    const qint64 days = FRatesDay.daysTo(FToday);
    // A rates day later than today counts negative and gives no age, as 0 to 7 days do.
    return days > MaxFreshDays ? std::optional(days) : std::nullopt;
}

bool TUpdateNote::Old() const
{
    const auto worldOld = [this](const TChosenRate &chosen) {
        return chosen.Origin.Source == QLatin1String(WorldSource)
               && WorldRateIsOld(chosen.Origin.Day, FToday);
    };
    return RatesAgeDays() || worldOld(FFirst) || worldOld(FSecond);
}

TCheckNote CheckNoteOf(const std::vector<TSourceCheck> &checks, QTime at)
{
    TCheckNote note;
    note.At = at;
    const auto find = [&checks](TRateSource source) -> const TSourceCheck * {
        for (const TSourceCheck &check : checks)
            if (check.Source == source)
                return &check;
        return nullptr;
    };
    // The history draws no rate the window converts at: only the rate file
    // and the UN table make newer rates.
    for (const TSourceCheck &check : checks)
        if (check.Result == TCheckResult::Newer && check.Source != TRateSource::History) {
            note.Result = TRateCheck::Newer;
            return note;
        }
    // The rate file's check speaks for the rates shown; the UN's only when
    // the rates were not asked.
    const TSourceCheck *deciding = find(TRateSource::CentralBank);
    // A current rate file thus hides a failed UN check; with both skipped, the rate file's skip
    // becomes the failure.
    if (const TSourceCheck *world = find(TRateSource::World);
        world && world->Result != TCheckResult::Skipped
        && (!deciding || deciding->Result == TCheckResult::Skipped))
        deciding = world;
    // With no deciding check, as for an empty list, the note keeps its default Current.
    if (deciding && deciding->Result != TCheckResult::Current) {
        note.Result = TRateCheck::Failed;
        note.Failure = *deciding;
    }
    return note;
}

bool TUpdateNote::SetCheckOutcome(std::optional<TCheckNote> outcome)
{
    // The time is compared too, so the same result at a later minute counts as a change.
    return std::exchange(FCheckOutcome, outcome) != outcome;
}

QString TUpdateNote::CheckOutcomeText() const
{
    if (!FCheckOutcome)
        return QString();
    const TEditionTexts &edition = Edition();
    const QString at = FLocale.toString(FCheckOutcome->At, QLocale::ShortFormat);
    switch (FCheckOutcome->Result) {
    case TRateCheck::Newer: return edition.CheckNewer.arg(at);
    case TRateCheck::Current: return edition.CheckCurrent.arg(at);
    case TRateCheck::Failed: break;
    }
    const TSourceCheck &failure = FCheckOutcome->Failure;
    QString why;
    switch (failure.Result) {
    case TCheckResult::Newer:
    // CheckNoteOf puts neither of these in Failure; a note built otherwise would leave why empty.
    case TCheckResult::Current: break;
    case TCheckResult::NoConnection: why = edition.CheckNoConnection; break;
    case TCheckResult::TimedOut: why = edition.CheckTimedOut; break;
    case TCheckResult::HttpStatus: why = edition.CheckHttpStatus.arg(failure.Status); break;
    case TCheckResult::Refused: why = edition.CheckRefused; break;
    case TCheckResult::NotKept: why = edition.CheckNotKept; break;
    case TCheckResult::Skipped: why = edition.CheckSkipped; break;
    }
    return edition.CheckFailed.arg(why, at);
}

QString TUpdateNote::Text() const
{
    const TEditionTexts &edition = Edition();
    const std::optional<qint64> age = RatesAgeDays();
    // A running check and the last outcome are independent, so both stand in the text until the
    // outcome is cleared.
    return edition.UpdatePrefix + FormatFileDate(FFileDate, FLocale)
           + (age ? edition.RatesAge.arg(*age) : QString()) + FWorldNote
           + (FChecking ? edition.UpdateChecking : QString()) + CheckOutcomeText();
}
