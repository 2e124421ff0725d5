/*
 * Reads and writes the kept text of daily rates, lays a fetched history over a kept one, and
 * derives the rate series of a currency pair. It all rests on one layout: ascending Julian days
 * beside a flat array of rates, one row per day and one slot per code, with NaN for a missing
 * quote. Rows enter through Append, which holds the days in order, and the binary search and the
 * merge depend on that order. Rates are units per euro, so a pair is the second's rate divided by
 * the first's, and a parity fixed by law goes before the history's own column. WorldPairSeries
 * draws on the UN table for a code the history does not list.
 */
#include "core/U_RateHistory.h"

#include "core/U_LocalFile.h"
#include "core/U_Rates.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr char Magic[] = "VALLUMO-RATE-HISTORY";
constexpr char Version[] = "1";

// NaN is unequal even to itself, so a missing rate is found with std::isnan; a comparison with ==
// would miss it.
constexpr double NoRate = std::numeric_limits<double>::quiet_NaN();

// A day written YYYY-MM-DD; invalid otherwise.
QDate IsoDay(QByteArrayView text)
{
    // The length is tested first, so that positions 4 and 7 exist when they are read.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    int parts[3] = {};
    const qsizetype starts[3] = {0, 5, 8};
    const qsizetype lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        const char *first = text.data() + starts[p];
        const char *last = first + lengths[p];
        // std::from_chars would take a minus sign for an int, so "-001" could pass as a year. With
        // digits alone and at most four of them the conversion cannot fail, which is why its
        // result is not looked at.
        if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; }))
            return QDate();
        std::from_chars(first, last, parts[p]);
    }
    return QDate(parts[0], parts[1], parts[2]); // invalid for 31 Feb
}

// The units per euro of a code on a day of the history: 1 for the euro,
// its parity for a currency tied to it by law, NaN where neither and the
// bank did not quote it.
struct TPerEuro
{
    // PerEuroOf sets at most one of Index and Fixed; with neither set the code is unknown.
    qsizetype Index = -1; // the code's position in the history
    double Fixed = NoRate; // the euro's or a parity's rate

    bool Known() const { return Index >= 0 || !std::isnan(Fixed); }
    double On(const TRateHistory &history, qsizetype day) const
    {
        // Known() only promises a column or a fixed rate: a code with a column can still give NaN
        // on a single day.
        return Index >= 0 ? history.Rate(day, Index) : Fixed;
    }
};

double ParityOf(QStringView code)
{
    if (code.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0)
        return 1;
    const QString parity = LegalParity(code);
    if (parity.isEmpty())
        return NoRate;
    double value = NoRate;
    const QByteArray text = parity.toLatin1();
    // On failure std::from_chars leaves value untouched, so a parity that cannot be parsed stays
    // NaN and counts as none.
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

TPerEuro PerEuroOf(const TRateHistory &history, QStringView code)
{
    // The parity is asked for first, so a tied currency has a rate on every day, even where its
    // column in the history has gaps.
    const double fixed = ParityOf(code);
    if (!std::isnan(fixed))
        return {-1, fixed};
    return {history.CodeIndex(code), NoRate};
}

} // namespace

TRateHistory::TRateHistory(QStringList codes, bool whole) : Whole(whole), FCodes(std::move(codes))
{
}

qsizetype TRateHistory::CodeIndex(QStringView code) const
{
    // The match is case-sensitive, unlike the test for the euro in ParityOf.
    for (qsizetype i = 0; i < FCodes.size(); ++i)
        if (FCodes[i] == code)
            return i;
    return -1;
}

qsizetype TRateHistory::DayAtOrBefore(QDate day) const
{
    // upper_bound finds the first day later than the one asked for, and the day before it is the
    // answer. With days 5 and 8 kept, asking for 7 lands on 8 and gives position 0; asking for 4
    // lands on the first day and gives -1.
    const auto after = std::upper_bound(FDays.begin(), FDays.end(), day.toJulianDay());
    return after == FDays.begin() ? -1 : qsizetype(after - FDays.begin()) - 1;
}

bool TRateHistory::Append(QDate day, const double *rates)
{
    // Days must rise strictly, so a repeated day is refused as well as an earlier one, and nothing
    // is changed then.
    if (!day.isValid() || (!FDays.empty() && FDays.back() >= day.toJulianDay()))
        return false;
    FDays.push_back(day.toJulianDay());
    // Exactly one double per code is read from rates, so the caller must pass a full row, with NaN
    // in the slots that have no quote.
    FRates.insert(FRates.end(), rates, rates + FCodes.size());
    return true;
}

bool operator==(const TRateHistory &a, const TRateHistory &b)
{
    if (a.Whole != b.Whole || a.FCodes != b.FCodes || a.FDays != b.FDays)
        return false;
    // NaN stands for "not quoted" and equals itself here.
    return std::equal(a.FRates.begin(), a.FRates.end(), b.FRates.begin(), b.FRates.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

QString RateHistoryFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("rates-history.dat"));
}

QByteArray HistoryRateText(double rate)
{
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back the same. A value
    // whose plain form outgrows the buffer, such as 1e100 with its 101 digits, gives an empty
    // result.
    const auto [end, error] = std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed);
    return error == std::errc() ? QByteArray(text, qsizetype(end - text)) : QByteArray();
}

bool IsKeptRate(double rate)
{
    return std::isfinite(rate) && rate > 0 && IsRateValue(HistoryRateText(rate));
}

std::optional<double> ReadHistoryRate(QByteArrayView text)
{
    if (!IsRateValue(text))
        return std::nullopt;
    // The copy has no bound of its own: it relies on IsRateValue having limited the length. It is
    // needed because std::from_chars takes only a point as the separator, whatever the locale.
    char digits[MaxRateValueLength];
    std::copy(text.begin(), text.end(), digits);
    std::replace(digits, digits + text.size(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + text.size(), value);
    // A decimal of at most 20 characters is written back no longer, but for
    // one that rounds up to 1e20, whose text is 21 characters (IsKeptRate
    // without writing each rate out: a start reads some 200,000).
    if (error != std::errc() || end != digits + text.size() || !(value > 0) || !(value < 1e20))
        return std::nullopt;
    return value;
}

QByteArray RateHistoryText(const TRateHistory &history)
{
    const QStringList &codes = history.Codes();
    QByteArray text;
    // Some 12 characters a rate.
    text.reserve((history.DayCount() + 2) * (11 + 12 * codes.size()) + 64);
    text += Magic;
    text += '\t';
    text += Version;
    text += history.Whole ? "\twhole\r\n" : "\tpart\r\n";
    text += codes.join(u'\t').toLatin1();
    text += "\r\n";
    for (qsizetype day = 0; day < history.DayCount(); ++day) {
        text += history.Day(day).toString(Qt::ISODate).toLatin1();
        for (qsizetype code = 0; code < codes.size(); ++code) {
            text += '\t';
            const double rate = history.Rate(day, code);
            // The tab is already written, so a missing rate leaves an empty field and the later
            // rates stay under their codes.
            if (!std::isnan(rate))
                text += HistoryRateText(rate);
        }
        text += "\r\n";
    }
    return text;
}

std::optional<TRateHistory> ReadRateHistoryText(const QByteArray &text, QString *fault)
{
    // fault is written only on refusal; after a good text it is as the caller left it.
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    qsizetype start = 0;
    const QByteArrayView header = NextKeptLine(text, start);
    bool whole = false;
    if (header == QByteArray(Magic) + '\t' + Version + "\twhole")
        whole = true;
    else if (header != QByteArray(Magic) + '\t' + Version + "\tpart")
        return refuse(QStringLiteral("not a kept rate history"));
    if (start >= text.size())
        return refuse(QStringLiteral("a kept rate history without codes"));

    QStringList codes;
    const QByteArrayView codeLine = NextKeptLine(text, start);
    // The bound is <= so that an empty field after a last tab is checked too. "CHF<TAB>USD" is 7
    // long: its fields start at 0 and 4, then from becomes 8 and the loop ends.
    for (qsizetype from = 0; from <= codeLine.size();) {
        qsizetype tab = codeLine.indexOf('\t', from);
        if (tab < 0)
            tab = codeLine.size();
        const QByteArrayView code = codeLine.sliced(from, tab - from);
        const QString name = QString::fromLatin1(code);
        // Asking that each code be greater than the one before rules out both disorder and
        // duplicates in one comparison.
        if (!IsRateCode(code) || (!codes.isEmpty() && !(codes.back() < name)))
            return refuse(QStringLiteral("a kept rate history whose codes are not three capitals "
                                         "each once in order"));
        codes.append(name);
        if (codes.size() > RateHistory::MaxCodes)
            return refuse(QStringLiteral("a kept rate history of more than %1 codes")
                              .arg(RateHistory::MaxCodes));
        from = tab + 1;
    }

    TRateHistory history(codes, whole);
    // One row serves all days: a line is appended only after each slot has been written, as the
    // field count is checked first.
    std::vector<double> row(size_t(codes.size()));
    int number = 2;
    while (start < text.size()) {
        const QByteArrayView line = NextKeptLine(text, start);
        ++number;
        const auto bad = [&](const char *what) {
            return refuse(QStringLiteral("line %1 of the kept rate history: %2")
                              .arg(number)
                              .arg(QLatin1String(what)));
        };
        if (history.DayCount() >= RateHistory::MaxDays)
            return bad("more days than a history keeps");
        qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return bad("no rates");
        const QDate day = IsoDay(line.first(tab));
        if (!day.isValid())
            return bad("no date");
        bool any = false;
        qsizetype code = 0;
        // The loop leaves at the last field without counting it, hence the code + 1 below. With
        // three codes, "<TAB>1.1<TAB><TAB>0.9" after the date fills slots 0 to 2 and ends with
        // code at 2.
        for (qsizetype from = tab + 1;; ++code) {
            tab = line.indexOf('\t', from);
            const qsizetype end = tab < 0 ? line.size() : tab;
            // This must come before the row is written, or a line with too many fields would write
            // past its end.
            if (code >= codes.size())
                return bad("more rates than codes");
            const QByteArrayView field = line.sliced(from, end - from);
            if (field.isEmpty()) {
                row[size_t(code)] = NoRate;
            } else {
                const std::optional<double> rate = ReadHistoryRate(field);
                if (!rate)
                    return bad("a rate that is no positive decimal of at most 20 characters");
                row[size_t(code)] = *rate;
                any = true;
            }
            if (tab < 0)
                break;
            from = tab + 1;
        }
        if (code + 1 != codes.size())
            return bad("fewer rates than codes");
        if (!any)
            return bad("a day without a rate");
        // The date is known to be valid here, so a refusal can only mean the order.
        if (!history.Append(day, row.data()))
            return bad("a day not after the one before");
    }
    if (history.IsEmpty())
        return refuse(QStringLiteral("a kept rate history without a day"));
    return history;
}

TRateHistory ReadRateHistoryFile(const QString &path)
{
    // A pipe or a device under the name is no history, as a missing file.
    QFile file;
    if (!OpenRegularFile(path, file) || file.size() > RateHistory::MaxFileSize)
        return {};
    // The read is capped as well, so a file that grows after the size check cannot fill the
    // memory. A refused text becomes an empty history.
    return ReadRateHistoryText(file.read(RateHistory::MaxFileSize + 1)).value_or(TRateHistory{});
}

TRateHistory MergeHistory(const TRateHistory &kept, const TRateHistory &fetched)
{
    // The days each keeps, by position: from the fetched one when it has
    // the day, else from the kept one.
    struct TSource
    {
        // Points into one of the two arguments, without a copy; the address also tells later which
        // table of positions applies.
        const TRateHistory *History;
        qsizetype Day;
    };
    std::vector<TSource> days;
    days.reserve(size_t(kept.DayCount() + fetched.DayCount()));
    // Both lists ascend, so one walk over the two merges them. Kept days 1, 2, 3 and fetched days
    // 2, 4 give kept 1, fetched 2, kept 3, fetched 4.
    for (qsizetype k = 0, f = 0; k < kept.DayCount() || f < fetched.DayCount();) {
        if (f == fetched.DayCount()
            || (k < kept.DayCount() && kept.Day(k) < fetched.Day(f))) {
            days.push_back({&kept, k++});
        } else {
            // On a shared day the kept row is skipped entirely: a code that only the kept row
            // quoted that day is not carried over.
            if (k < kept.DayCount() && kept.Day(k) == fetched.Day(f))
                ++k;
            days.push_back({&fetched, f++});
        }
    }
    bool whole = kept.Whole || fetched.Whole;
    size_t first = 0;
    if (!days.empty() && !whole) {
        const QDate oldest =
            days.back().History->Day(days.back().Day).addYears(-RateHistory::KeptYears);
        // Needs no end test, since the newest day is never older than the limit derived from it.
        // With a newest day of 2024-06-28, 2014-06-28 stays and the day before it goes.
        while (days[first].History->Day(days[first].Day) < oldest)
            ++first;
    }
    if (days.size() - first > size_t(RateHistory::MaxDays)) {
        // This can only move first further on: of 12,100 days, the first 100 go.
        first = days.size() - size_t(RateHistory::MaxDays);
        whole = false; // its first days are gone
    }

    // The codes of both, in order; each source's positions in that list.
    QStringList codes = kept.Codes() + fetched.Codes();
    std::sort(codes.begin(), codes.end());
    // std::unique removes only neighbours, so the sort must come first; the reader also demands
    // the codes in ascending order.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    const auto positions = [&codes](const TRateHistory &history) {
        std::vector<qsizetype> at;
        for (const QString &code : history.Codes())
            at.push_back(codes.indexOf(code));
        return at;
    };
    const std::vector<qsizetype> keptAt = positions(kept);
    const std::vector<qsizetype> fetchedAt = positions(fetched);
    // Only the days that stay are looked at, so a code quoted solely on dropped days goes with
    // them.
    std::vector<bool> used(size_t(codes.size()), false);
    for (size_t d = first; d < days.size(); ++d) {
        const auto &at = days[d].History == &kept ? keptAt : fetchedAt;
        for (size_t c = 0; c < at.size(); ++c)
            if (!std::isnan(days[d].History->Rate(days[d].Day, qsizetype(c))))
                used[size_t(at[c])] = true;
    }
    // A code left without a rate goes, and the positions with it.
    QStringList codesLeft;
    // The -1 of a dropped code is never used as an index below, because the copy looks up only
    // codes with a rate on a day that stays.
    std::vector<qsizetype> renumbered(size_t(codes.size()), -1);
    for (qsizetype c = 0; c < codes.size(); ++c) {
        if (used[size_t(c)]) {
            renumbered[size_t(c)] = codesLeft.size();
            codesLeft.append(codes[c]);
        }
    }
    if (codesLeft.size() > RateHistory::MaxCodes)
        return kept; // neither reader gives so many; the kept one stays

    TRateHistory merged(codesLeft, whole);
    std::vector<double> row(size_t(codesLeft.size()));
    for (size_t d = first; d < days.size(); ++d) {
        // Without this reset, a code not quoted today would inherit the rate of the day before.
        std::fill(row.begin(), row.end(), NoRate);
        const TRateHistory &source = *days[d].History;
        const auto &at = &source == &kept ? keptAt : fetchedAt;
        for (size_t c = 0; c < at.size(); ++c) {
            const double rate = source.Rate(days[d].Day, qsizetype(c));
            if (!std::isnan(rate))
                row[size_t(renumbered[size_t(at[c])])] = rate;
        }
        // The result needs no check: the walk above yields each day once, in ascending order.
        merged.Append(source.Day(days[d].Day), row.data());
    }
    return merged;
}

TRateSeries PairSeries(const TRateHistory &history, QStringView first, QStringView second)
{
    TRateSeries series{first.toString(), second.toString(), TSeriesKind::Daily, {}};
    const TPerEuro from = PerEuroOf(history, first);
    const TPerEuro to = PerEuroOf(history, second);
    if (!from.Known() || !to.Known())
        return series;
    // When both sides are fixed, the same value is repeated for each day of the history.
    series.Points.reserve(size_t(history.DayCount()));
    for (qsizetype day = 0; day < history.DayCount(); ++day) {
        const double a = from.On(history, day);
        const double b = to.On(history, day);
        // With 1.25 units of first and 1.00 of second per euro, one first is 1.00 / 1.25 = 0.8
        // second.
        if (!std::isnan(a) && !std::isnan(b))
            series.Points.push_back({history.Day(day), b / a});
    }
    return series;
}

namespace {

// The units per euro of a code at the UN rate's day, as the converter
// crosses it; NaN when neither source knows it.
double WorldPerEuro(const TWorldTable &world, const TRateHistory &history, QStringView code,
                    QDate day)
{
    const TPerEuro bank = PerEuroOf(history, code);
    qsizetype at = history.DayAtOrBefore(day);
    // For a UN day before the history begins, its oldest day stands in; at stays -1 only when the
    // history is empty.
    if (at < 0 && !history.IsEmpty())
        at = 0;
    if (bank.Index < 0 && !std::isnan(bank.Fixed))
        return bank.Fixed;
    // A code with a column but no quote on that day falls through to the UN table.
    if (bank.Index >= 0 && at >= 0 && !std::isnan(bank.On(history, at)))
        return bank.On(history, at);
    const TWorldRate *rate = world.Find(code);
    if (!rate)
        return NoRate;
    const double perDollar = rate->Rate.toDouble();
    // Dollars per euro: the bank's, else the UN's own euro rate.
    const qsizetype dollar = history.CodeIndex(u"USD");
    // The UN rates are per dollar, so they need dollars per euro to reach the euro.
    double dollars = dollar >= 0 && at >= 0 ? history.Rate(at, dollar) : NoRate;
    if (std::isnan(dollars)) {
        const TWorldRate *euro = world.Find(u"EUR");
        dollars = euro && euro->Rate.toDouble() > 0 ? 1 / euro->Rate.toDouble() : NoRate;
    }
    if (code == u"USD")
        return dollars;
    // 150 units per dollar at 1.25 dollars per euro make 187.5 per euro. A missing dollar rate is
    // NaN and passes through the product to the caller's check.
    return perDollar * dollars;
}

} // namespace

TRateSeries WorldPairSeries(const TWorldTable &world, const TRateHistory &history,
                            QStringView first, QStringView second)
{
    TRateSeries series{first.toString(), second.toString(), TSeriesKind::Monthly, {}};
    const double fixedFirst = ParityOf(first);
    const double fixedSecond = ParityOf(second);
    if (!std::isnan(fixedFirst) && !std::isnan(fixedSecond)) {
        series.Kind = TSeriesKind::Fixed;
        // An invalid date sorts before any valid one, so a single known date wins, and with
        // neither known there is no point.
        const QDate day = std::max(history.LastDay(), world.Newest);
        if (day.isValid())
            series.Points.push_back({day, fixedSecond / fixedFirst});
        return series;
    }
    // The UN's day of the pair: its rate's of either side it prices.
    QDate day;
    // A side sets the day only when the history has no column for it, and the later of two days
    // wins. If both sides have columns, day stays invalid and the series has no point.
    for (const QStringView code : {first, second})
        if (const TWorldRate *rate = world.Find(code); rate && history.CodeIndex(code) < 0)
            day = std::max(day, rate->Effective);
    if (!day.isValid())
        return series;
    const double a = WorldPerEuro(world, history, first, day);
    const double b = WorldPerEuro(world, history, second, day);
    // Stops unknown sides as well as zero rates, which would otherwise give a zero or infinite
    // point.
    if (std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0)
        series.Points.push_back({day, b / a});
    return series;
}
