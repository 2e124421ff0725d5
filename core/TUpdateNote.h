#pragma once

#include "core/TConverter.h"
#include "core/U_DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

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
    // Room for what the label is to say next, not shown yet: how the last
    // check the user asked for ended; nothing: none was asked.
    bool SetCheckOutcome(std::optional<TRateCheck> outcome);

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
    std::optional<TRateCheck> FCheckOutcome;
};
