#pragma once

#include "core/TConverter.h"
#include "core/U_DateTime.h"
#include "core/U_Rates.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The United Nations' operational rates: XML, one entry per country with
// its currency's code, the units of it one US dollar buys and the day that
// rate took effect. docs/online.md tells how they join the rate file.
namespace WorldRates {

// How old the newest effective date of a body may be and still replace the
// kept table: the rates are set monthly, so a month and a half of slack.
inline constexpr qint64 MaxAgeDays = 75;

// The largest body taken or kept: a real one is under 50 KiB.
inline constexpr qint64 MaxSize = 1024 * 1024;

// The deepest nesting of elements a body may have: a real one nests its
// entries three deep (the dataset, an entry, its fields) and the schema it
// carries nine; the rest is room for markup in a field, read as its text.
inline constexpr int MaxDepth = 16;

} // namespace WorldRates

// One currency's UN rate: the entry with the newest effective date.
struct TWorldRate
{
    QString Code;    // three capitals
    QString Rate;    // units per US dollar, as the body writes it
    QDate Effective; // the day the rate took effect
    QString Name;    // the UN's English name of the currency
};

struct TWorldTable
{
    std::vector<TWorldRate> Rates; // sorted by code
    QDate Newest;                  // the newest effective date of all

    const TWorldRate *Find(QStringView code) const;
};

// The kept UN table's path: the program's folder followed by "un-rates.dat".
QString WorldRatesFilePath(const QString &programFolder);

// An effective date as the UN writes it, "01 Nov 2026"; invalid otherwise.
QDate ParseWorldDate(QStringView text);

// The table of a body, or nothing when it is not a sane one (*fault says
// why): the dataset root, every entry with a code of three capitals, a
// positive rate (IsRateValue) and a real effective date, no document type
// declaration, no element nested deeper than MaxDepth, read to its end. A
// field holding markup is its text; a name is read as PlainText. A code
// listed more than once takes its newest entry; two different rates for one
// code on one day refuse the body.
// With today (the date in UTC) given, the body is also refused when a date
// lies more than a day after it or the newest more than MaxAgeDays before;
// the kept file is read without today, as it is.
std::optional<TWorldTable> ReadWorldRates(const QByteArray &body, std::optional<QDate> today,
                                          QString *fault = nullptr);

// The kept form of a table: one line "CODE<TAB>rate<TAB>YYYY-MM-DD<TAB>name"
// ending in CR LF per code, in code order. A start reads it in a few
// microseconds, where the XML takes a millisecond and more.
QByteArray WorldTableText(const TWorldTable &table);

// The table of a kept text; nothing when a line is not of that form (a code
// of three capitals, a rate IsRateValue takes, a real date) or a code
// stands twice. A name is read as PlainText, as from the UN's body.
std::optional<TWorldTable> ReadWorldTableText(const QByteArray &text);

// A fresh table laid over the kept one: each code at the newer of its two
// entries (the fresh one on a tie), so that a body listing only the codes
// revised mid-month loses none of the month's others. A kept code the fresh
// table lacks stays while its rate is at most MaxAgeDays older than the
// fresh table's newest, so that a code the UN drops goes within a season.
TWorldTable WorldTableOver(const TWorldTable &kept, const TWorldTable &fresh);

// What a fetched body keeps: its table laid over the kept one, in the kept
// form, or nothing when it is not a sane body (ReadWorldRates, with today);
// *fault then says why.
std::optional<QByteArray> WorldRatesContents(const QByteArray &body, QDate today,
                                             QString *fault = nullptr,
                                             const TWorldTable &kept = {});

// The kept table, or an empty one when the file is missing, no regular
// file (OpenRegularFile: a pipe, a device, a folder, or a link to one), too
// large or not of the kept form.
TWorldTable ReadWorldRatesFile(const QString &path);

// Whether the kept table (its file's date, 0 for none, and its newest
// effective date, invalid for none) is due for a fetch: written more than
// eight hours before now (or dated past FutureSkew ahead, as any kept file)
// and its newest rate set before the current month in UTC.
bool WorldRatesDue(TDateTime keptFileDate, QDate keptNewest, TInstant now);
// The kept table at that path when it is due (an empty one for a missing
// file), which a fetched body is laid over; nothing when it is not due.
std::optional<TWorldTable> WorldTableDue(const QString &path, TInstant now);
// Whether the kept file at that path is due.
bool WorldRatesNeedRefresh(const QString &path, TInstant now);

struct TMergedRates
{
    TRateList Rates;                  // the rate table the window converts with
    TRateOrigins Origins; // the UN's lines', for the converter
};

// The source a merged line names when its rate is the UN's.
inline constexpr char WorldSource[] = "UN";

// The euro's legal parity of a currency tied to it, as a rate line's value
// with a "." separator; empty for any other code.
QString LegalParity(QStringView code);

// The rate table with the UN table merged in. Every line of rates (the
// euro line first, then the rate file's) stays as it is, except that a code
// with a legal parity takes it. Each code the rates lack and the UN table
// has follows, in code order, turned into units per euro through the rates'
// own USD rate, or, only when they have none, the UN's own EUR rate; a
// parity code takes its parity instead. Values are written with the
// separator the table is read with.
TMergedRates MergeWorldRates(TRateList rates, const TWorldTable &world, QChar decimalSeparator);

// A UN rate's day in the edition's words: "1 Dec 2026", "1. Dez. 2026".
QString FormatWorldDay(QDate day);

// What the update label adds when either chosen currency converts at a UN
// rate: the codes and the rate's day; empty when both come from the rate
// file. Two UN codes of different days are named each with its own. With
// today (in universal time) given, a day that WorldRateIsOld says is old
// is followed by its age.
QString WorldRateNote(QStringView first, const TRateOrigin &firstOrigin, QStringView second,
                      const TRateOrigin &secondOrigin, QDate today = {});

// Whether a UN rate of that day is old today: the rates are set monthly,
// so one is old once its month and 15 days of the next have passed (a rate
// of 1 Nov, or of 20 Nov, is old from 16 Dec).
bool WorldRateIsOld(QDate day, QDate today);

// The rate file's table with the kept UN table at worldFile merged in (none
// when that is missing or not sane), as the edition reads it.
TMergedRates ReadMergedRates(const QString &rateFile, const QString &worldFile);
