#pragma once

#include "core/TConverter.h"
#include "core/TSourceCheck.h"
#include "core/U_DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

// One chosen currency as the update label sees it: its code as the rate
// line writes it, and where its rate came from.
struct TChosenRate
{
    QString Code;
    TRateOrigin Origin;
    friend bool operator==(const TChosenRate &, const TChosenRate &) = default;
};

// The currency of that line of the converter's table (none past its end).
TChosenRate ChosenRate(const TConverter &converter, int line);

// How a check for newer rates that the user asked for ended.
enum class TRateCheck {
    Newer,   // newer rates came and were taken in
    Current, // the rates shown were the newest to be had
    Failed,  // no answer, or nothing that could be used
};

// How a check the user asked for ended, as the label tells it.
struct TCheckNote
{
    TRateCheck Result = TRateCheck::Current;
    QTime At;             // when it ended, on the user's clock
    TSourceCheck Failure; // for Failed: the source's check that failed
    friend bool operator==(const TCheckNote &, const TCheckNote &) = default;
};

// What the sources' checks come to: Newer when the rate file's or the UN's
// brought a newer table;
// otherwise as the central bank's check ended (the UN's when the rates were
// not asked): Current, or Failed with that check.
TCheckNote CheckNoteOf(const std::vector<TSourceCheck> &checks, QTime at);

// What the update label says, without the label: the edition's prefix, the
// rate file's date in the user's formats and, when its rates are more than
// MaxFreshDays old, their age; a note for each chosen currency that converts
// at a UN rate (its code and the rate's day, and its age once that is old);
// and "checking" while a rate fetch runs. The window sets what it knows and
// shows Text().
class TUpdateNote
{
public:
    // The date in the locale's short date and long time formats: the
    // user's, as read when the program starts.
    explicit TUpdateNote(QLocale locale = QLocale());

    // Each setter returns true when the text changed.
    bool SetFileDate(TDateTime date); // 0: no rate file
    bool SetChoice(const TChosenRate &first, const TChosenRate &second);
    // The converter's chosen lines.
    bool SetChoice(const TConverter &converter);
    // True only while a rate fetch runs, never for one that was not made.
    bool SetChecking(bool checking);

    // The day the rates shown are of, and today, both in universal time:
    // the rate file's age, and what the UN rates' ages count from.
    bool SetRatesDay(QDate ratesDay, QDate utcToday);
    // How the last check the user asked for ended; nothing: none was asked.
    bool SetCheckOutcome(std::optional<TCheckNote> outcome);
    // That outcome as the text ends with it (" · nothing newer (checked
    // 7:12 AM)"); empty for none.
    QString CheckOutcomeText() const;

    // The most days a rate file may be behind today and still read as
    // fresh: the bank's longest pause between two working days, and a
    // mirror's lag, fit in a week.
    static constexpr qint64 MaxFreshDays = 7;
    // Whether the text gives an age: some rate shown is old.
    bool Old() const;

    bool Checking() const { return FChecking; }
    // The note on the chosen currencies' UN rates, as the text has it
    // (" · ARS: UN rate of 1 Nov 2026"); empty when neither has one.
    const QString &WorldNote() const { return FWorldNote; }
    QString Text() const;

private:
    bool MakeWorldNote();
    // The rate file's age in days when it is more than MaxFreshDays.
    std::optional<qint64> RatesAgeDays() const;

    QLocale FLocale;
    TDateTime FFileDate = 0;
    TChosenRate FFirst;
    TChosenRate FSecond;
    QString FWorldNote; // made when the choice or the day changes, not per text
    bool FChecking = false;
    QDate FRatesDay;
    QDate FToday;
    std::optional<TCheckNote> FCheckOutcome;
};
