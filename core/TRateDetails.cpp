/*
 * Turns the chosen pair, the rate file's date and the last check of each source into the text
 * lines of the rate details. DetailsSide takes a snapshot of one side from the converter, and the
 * setters store such facts and report whether anything changed. The text methods then compose
 * their lines afresh from the stored facts, the edition's templates and the locale, with an empty
 * string meaning that there is nothing to say. Lines gathers them in reading order.
 */
#include "core/TRateDetails.h"

#include "core/Edition.h"
#include "core/U_Errors.h"
#include "core/U_WorldRates.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The most of a refused body's reason that a line shows: the log's reasons
// are a sentence; a longer one is cut, not wrapped over the window.
constexpr qsizetype MaxReason = 160;

// Gives the slot in FChecks that belongs to a source, so setting, clearing and reading a check
// must all go through here.
size_t SourceIndex(TRateSource source)
{
    switch (source) {
    case TRateSource::CentralBank: return 0;
    case TRateSource::World: return 1;
    case TRateSource::History: return 2;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a source that lacks a case.
    return 0;
}

bool IsEuro(const QString &code)
{
    return code.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0;
}

} // namespace

TDetailsSide DetailsSide(const TConverter &converter, int line)
{
    TDetailsSide side{ChosenRate(converter, line), std::nullopt};
    if (side.Chosen.Code.isEmpty())
        return side;
    try {
        const double rate = converter.GetRate(side.Chosen.Code);
        // Zero, negative, infinite and NaN rates are left out, because PairText divides by this
        // value.
        if (std::isfinite(rate) && rate > 0)
            side.Rate = rate;
    } catch (const TError &) {
        // A line whose value is no number has no rate to show.
    }
    return side;
}

QString FormatDetailsRate(double rate, const QLocale &locale)
{
    if (!std::isfinite(rate) || rate <= 0)
        return QString();
    // Rounded to six significant digits first, so that 999999.7 reads as
    // 1,000,000 and not as 999,999.7 cut short.
    const double rounded = QString::number(rate, 'g', 6).toDouble();
    // The digits before the point decide how many follow it: 1234.57 has four and gets two
    // decimals, while 0.00123457 counts as -2 and gets eight. At 1000000 the count is seven, and
    // the clamp turns -1 into 0.
    const int integerDigits = int(std::floor(std::log10(rounded))) + 1;
    const int decimals = std::clamp(6 - integerDigits, 0, 40);
    QString text = locale.toString(rounded, 'f', decimals);
    // Only decimals may lose zeros; without this test 1000000 would shrink to 1. With five
    // decimals, 1.50000 becomes 1.5 and 1.00000 becomes 1, its bare point removed last.
    if (decimals > 0) {
        const QString zero = locale.zeroDigit();
        const QString point = locale.decimalPoint();
        // A locale's zero may take more than one QChar, so its whole length is cut.
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

TRateDetails::TRateDetails(QLocale locale) : FLocale(std::move(locale))
{
}

bool TRateDetails::SetPair(const TDetailsSide &first, const TDetailsSide &second)
{
    if (first == FFirst && second == FSecond)
        return false;
    FFirst = first;
    FSecond = second;
    return true;
}

bool TRateDetails::SetPair(const TConverter &converter)
{
    return SetPair(DetailsSide(converter, converter.First()),
                   DetailsSide(converter, converter.Second()));
}

bool TRateDetails::SetFileDate(TDateTime date)
{
    // The exchange stores the new date and yields the old one, so the result is true only for a
    // change.
    return std::exchange(FFileDate, date) != date;
}

bool TRateDetails::SetCheck(const TSourceCheck &check)
{
    std::optional<TSourceCheck> &kept = FChecks[SourceIndex(check.Source)];
    if (kept == check)
        return false;
    kept = check;
    return true;
}

bool TRateDetails::ClearCheck(TRateSource source)
{
    // True when there was a check to forget; the source then counts as not checked.
    return std::exchange(FChecks[SourceIndex(source)], std::nullopt).has_value();
}

QString TRateDetails::PairText(const TDetailsSide &from, const TDetailsSide &to) const
{
    if (from.Chosen.Code.isEmpty() || to.Chosen.Code.isEmpty() || !from.Rate || !to.Rate)
        return QString();
    // Rates are units per euro, so the quotient is the target's units for one of the source: EUR
    // at 1 and USD at 1.25 give 1.25 forward and 0.8 backward. A quotient that overflows or sinks
    // to zero formats as empty and drops the line.
    const QString rate = FormatDetailsRate(*to.Rate / *from.Rate, FLocale);
    if (rate.isEmpty())
        return QString();
    // Passing the strings in one call fills the placeholders in a single pass, so text put in is
    // not searched for placeholders again.
    return Edition().DetailsPairRate.arg(from.Chosen.Code.toUpper(), rate,
                                         to.Chosen.Code.toUpper());
}

QString TRateDetails::Forward() const
{
    return PairText(FFirst, FSecond);
}

QString TRateDetails::Backward() const
{
    return PairText(FSecond, FFirst);
}

QString TRateDetails::CrossNote() const
{
    const QString &first = FFirst.Chosen.Code;
    const QString &second = FSecond.Chosen.Code;
    if (Forward().isEmpty() || IsEuro(first) || IsEuro(second)
        || first.compare(second, Qt::CaseInsensitive) == 0)
        return QString();
    return Edition().DetailsCrossNote;
}

QString TRateDetails::DayText(QDate day) const
{
    return FormatDay(day, FLocale);
}

// The order of the tests matters: the euro comes first, then a legal parity, and only then the
// source that listed the line.
QString TRateDetails::OriginText(const TDetailsSide &side) const
{
    const TEditionTexts &edition = Edition();
    const QString code = side.Chosen.Code.toUpper();
    if (code.isEmpty())
        return QString();
    if (IsEuro(code))
        return edition.DetailsEuroOrigin.arg(code);
    // A parity code converts at its parity whichever source lists it.
    if (const QString parity = LegalParity(code); !parity.isEmpty())
        return edition.DetailsParityOrigin.arg(
            code, QString(parity).replace(QLatin1Char('.'), FLocale.decimalPoint()));
    const TRateOrigin &origin = side.Chosen.Origin;
    if (origin.Source == QLatin1String(WorldSource))
        return origin.Day.isValid() ? edition.DetailsWorldOrigin.arg(code, DayText(origin.Day))
                                    : edition.DetailsWorldUndated.arg(code);
    // A date of 0 stands for a rate file without a known date.
    if (FFileDate == 0)
        return edition.DetailsCentralBankUndated.arg(code);
    return edition.DetailsCentralBankOrigin.arg(code,
                                                DayText(QDateTimeFromDateTime(FFileDate).date()));
}

QString TRateDetails::FirstOrigin() const
{
    return OriginText(FFirst);
}

QString TRateDetails::SecondOrigin() const
{
    return OriginText(FSecond);
}

QString TRateDetails::OutcomeText(const TSourceCheck &check) const
{
    const TEditionTexts &edition = Edition();
    switch (check.Result) {
    case TCheckResult::Newer:
        return check.Day.isValid() ? edition.DetailsNewer.arg(DayText(check.Day))
                                   : edition.DetailsNewerUndated;
    case TCheckResult::Current:
        return check.Day.isValid() ? edition.DetailsCurrentOf.arg(DayText(check.Day))
                                   : edition.DetailsCurrent;
    case TCheckResult::NoConnection: return edition.DetailsNoConnection;
    case TCheckResult::TimedOut: return edition.DetailsTimedOut;
    case TCheckResult::HttpStatus: return edition.DetailsHttpStatus.arg(check.Status);
    case TCheckResult::Refused: {
        // Line breaks and runs of blanks become single blanks, so the reason fits on one line.
        QString reason = check.Reason.simplified();
        if (reason.isEmpty())
            return edition.DetailsRefusedBare;
        // A reason of 200 characters keeps its first 159, less a blank at the end, and gains an
        // ellipsis, so at most 160 remain.
        if (reason.size() > MaxReason)
            reason = reason.left(MaxReason - 1).trimmed() + QChar(0x2026);
        return edition.DetailsRefused.arg(reason);
    }
    case TCheckResult::NotKept: return edition.DetailsNotKept;
    case TCheckResult::Skipped: return edition.DetailsSkipped;
    }
    // Only a value outside the enumeration gets here, and it reads as a skipped check.
    return edition.DetailsSkipped;
}

QString TRateDetails::CheckLine(TRateSource source) const
{
    const TEditionTexts &edition = Edition();
    // The central bank's name is the default, in step with SourceIndex, which also falls back to
    // its slot.
    const QString *name = &edition.DetailsCentralBankSource;
    if (source == TRateSource::World)
        name = &edition.DetailsWorldSource;
    else if (source == TRateSource::History)
        name = &edition.DetailsHistorySource;
    const std::optional<TSourceCheck> &check = FChecks[SourceIndex(source)];
    if (!check)
        return edition.DetailsCheckLine.arg(*name, edition.DetailsNotChecked);
    const QDateTime when = QDateTimeFromDateTime(LocalDateTime(check->When));
    return edition.DetailsCheckLine.arg(
        *name, edition.DetailsCheckedAt.arg(FormatDay(when.date(), FLocale),
                                            FormatTimeOfDay(when.time(), FLocale),
                                            OutcomeText(*check)));
}

// The order is fixed: both directions of the rate, the cross note, the origins, then the checks by
// source. Empty texts are dropped, so the number of lines varies and a position does not identify
// a line.
QStringList TRateDetails::Lines() const
{
    QStringList lines;
    const auto add = [&lines](const QString &line) {
        if (!line.isEmpty())
            lines.append(line);
    };
    add(Forward());
    add(Backward());
    add(CrossNote());
    add(FirstOrigin());
    // The same currency on both sides has one origin.
    if (SecondOrigin() != FirstOrigin())
        add(SecondOrigin());
    for (TRateSource source : {TRateSource::CentralBank, TRateSource::World, TRateSource::History})
        add(CheckLine(source));
    return lines;
}
