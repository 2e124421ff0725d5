/*
 * Reads the UN's XML table of rates per US dollar, keeps it as a tab-separated text file and fills
 * gaps in the program's per-euro rate table from it. A downloaded body passes through
 * ReadWorldRates, is laid over the kept table by WorldTableOver and leaves as the text to store;
 * ReadWorldTableText turns that text back into a table. Both readers deliver the rates in
 * ascending code order, each code once, and both Find and WorldTableOver depend on that order.
 * WorldTableDue decides from the file's date and its newest rate whether a new body is wanted.
 * MergeWorldRates puts the legal parities in place and converts the remaining UN rates through the
 * dollar.
 */
#include "core/U_WorldRates.h"

#include "core/Edition.h"
#include "core/U_LocalFile.h"
#include "core/U_PlainText.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

constexpr char RootName[] = "UN_OPERATIONAL_RATES_DATASET";
constexpr char EntryName[] = "UN_OPERATIONAL_RATES";

// A code and its units per euro, kept as text so that no digit is lost; the "." has to go through
// WithSeparator before the value enters a rate table.
struct TParity
{
    const char *Code;
    const char *Value;
};

// Fixed by treaty or law against the euro; whatever a source quotes for them
// is a rounded cross rate.
constexpr TParity Parities[] = {
    {"BAM", "1.95583"}, {"CVE", "110.265"}, {"KMF", "491.96775"},     {"STN", "24.5"},
    {"XAF", "655.957"}, {"XOF", "655.957"}, {"XPF", "119.331742243"}, // 1000 / 8.38
};

// A rate line's value, written with "." by the program, as the table reads it.
QString WithSeparator(QString value, QChar separator)
{
    if (separator != u'.')
        value.replace(u'.', separator);
    return value;
}

// Every start merges some 150 rates: the standard conversions take a tenth
// of the time Qt's locale-aware ones do, and a rate is plain ASCII.
QString RateText(double value, QChar separator)
{
    // Twelve significant digits with a sign, a point and an exponent stay below 20 characters, so
    // the buffer has room to spare. The general form drops trailing zeros, and from 1e12 on it
    // writes an exponent.
    char digits[32];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 12);
    return WithSeparator(QString::fromLatin1(digits, error == std::errc() ? end - digits : 0),
                         separator);
}

// A rate as the UN writes it (a decimal with a "."); 0 when it is none.
double DecimalOf(QStringView text)
{
    // from_chars needs plain char input, so the text is copied into a fixed buffer; 32 characters
    // or more count as no rate. A value that passed IsRateValue has at most 20 and fits.
    char digits[32];
    if (text.size() >= qsizetype(sizeof digits))
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        digits[i] = text[i].toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + text.size(), value);
    // The whole text must be used up: "1.5x" stops at the "x" and gives 0, as do an empty text and
    // a number out of range.
    return error == std::errc() && end == digits + text.size() ? value : 0;
}

// A day written YYYY-MM-DD; invalid otherwise.
QDate IsoDay(QByteArrayView text)
{
    // Reads one part at a fixed position; -1 when the digits do not fill it. The length must have
    // been checked before, since nothing here looks at the bounds.
    const auto number = [text](qsizetype from, qsizetype size) {
        int value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + from, text.data() + from + size, value);
        return error == std::errc() && end == text.data() + from + size ? value : -1;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

// GetRate throws for a missing code or an unreadable value; here both become "no rate", as do
// zero, negative and infinite values, so a caller may multiply or divide by what it gets.
std::optional<double> RateOf(const TRateList &rates, QStringView code, QChar separator)
{
    try {
        const double rate = GetRate(rates, code, separator);
        if (std::isfinite(rate) && rate > 0)
            return rate;
    } catch (...) {
        // A line that does not read as a number gives no rate to cross with.
    }
    return std::nullopt;
}

// The bit of a line's name that is a code of three letters in any case,
// as its capitals; -1 for any other name. A name that capitals lengthen
// ("\u00dfD" is "SSD") counts as what it becomes, as a lookup in any case
// finds it.
int CodeBit(QStringView name)
{
    // Capitals can lengthen a name but not shorten it, so more than three characters cannot become
    // a code.
    if (name.isEmpty() || name.size() > 3)
        return -1;
    const auto bit = [](QStringView code) {
        if (code.size() != 3)
            return -1;
        int value = 0;
        for (const QChar c : code) {
            // Clearing this bit turns a to z into A to Z, and no other ASCII character lands among
            // the capitals by it.
            const char16_t capital = c.unicode() & ~char16_t(0x20);
            if (c.unicode() > 127 || capital < u'A' || capital > u'Z')
                return -1;
            // The code read as a number in base 26: "USD" is 20 * 676 + 18 * 26 + 3 = 13991. The
            // largest, "ZZZ", is 17575, the last index of a vector of 26 * 26 * 26 bits.
            value = value * 26 + (capital - u'A');
        }
        return value;
    };
    // A pure ASCII name is settled without making a string; only a name with other characters pays
    // for toUpper.
    const int plain = bit(name);
    if (plain >= 0 || std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; }))
        return plain;
    return bit(name.toString().toUpper());
}

} // namespace

// Binary search, so Rates must be in ascending code order. The code must match in its case too.
// The pointer leads into Rates and holds only as long as that vector is not changed; null when the
// code is missing.
const TWorldRate *TWorldTable::Find(QStringView code) const
{
    const auto found = std::lower_bound(
        Rates.begin(), Rates.end(), code,
        [](const TWorldRate &rate, QStringView key) { return QStringView(rate.Code) < key; });
    return found != Rates.end() && found->Code == code ? &*found : nullptr;
}

QString WorldRatesFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("un-rates.dat"));
}

// Reads a day such as "01 Jan 2025": two digits, an English month name in exactly this case, four
// digits, single blanks between. The month names are a fixed table, so the system's language has
// no say.
QDate ParseWorldDate(QStringView text)
{
    static constexpr const char *Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 11 || text[2] != u' ' || text[6] != u' ')
        return QDate();
    // Digit by digit, so a sign or a blank inside a number gives -1 rather than being skipped.
    const auto number = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const int day = number(0, 2);
    const int year = number(7, 4);
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (text.mid(3, 3) == QLatin1String(Months[i]))
            month = i + 1;
    if (day < 0 || year < 0 || month == 0)
        return QDate();
    return QDate(year, month, day); // invalid for 31 Feb
}

// All or nothing: one bad entry refuses the whole body, and the reason goes to fault. Without a
// today the checks for dates too far ahead and for a table too old are left out. When a code has
// several entries, the one with the latest date is kept.
std::optional<TWorldTable> ReadWorldRates(const QByteArray &body, std::optional<QDate> today,
                                          QString *fault)
{
    // The caller may pass no fault. Returning nullopt from here lets each refusal be a single
    // return statement.
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    const QString notTheTable = QStringLiteral("markup that is not the UN's operational rates");
    if (body.size() > WorldRates::MaxSize)
        return refuse(QStringLiteral("a body larger than %1 bytes").arg(WorldRates::MaxSize));

    QXmlStreamReader reader(body);
    // A map sorted by code, so the finished table is already in the order Find needs.
    std::map<QString, TWorldRate> newest;
    QDate newestDate;
    // 1 inside the root, 2 inside an entry, 3 inside a field; back at 0 once the root is closed.
    int depth = 0;
    bool inEntry = false;
    QString field; // the entry's field being read
    QHash<QString, QString> fields;
    int entries = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // The predefined entities and character references arrive as Characters, so only a
        // reference the reader could not resolve comes as an EntityReference.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return refuse(notTheTable);
        case QXmlStreamReader::StartElement:
            // The reader keeps every open element: a body nested deeper
            // than any table is refused before it costs more.
            if (++depth > WorldRates::MaxDepth)
                return refuse(QStringLiteral("markup nested more than %1 elements deep")
                                  .arg(WorldRates::MaxDepth));
            if (depth == 1) {
                if (reader.name() != QLatin1String(RootName) || !reader.namespaceUri().isEmpty())
                    return refuse(notTheTable);
            } else if (depth == 2 && reader.name() == QLatin1String(EntryName)) {
                inEntry = true;
                // Without this an entry that lacks a field would inherit the value of the entry
                // before it.
                fields.clear();
            } else if (depth == 3 && inEntry) {
                field = reader.name().toString();
                // A field that stands twice in an entry starts afresh, so the last one counts;
                // otherwise "1.5" and "1.6" would run together as "1.51.6".
                fields[field].clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // Markup inside a field is none of the table's: its text is
            // the field's, as plain text.
            if (inEntry && depth >= 3)
                fields[field] += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // depth still counts the element being closed; it goes down only at the end of this
            // case.
            if (depth == 3)
                field.clear();
            if (depth == 2 && inEntry) {
                inEntry = false;
                ++entries;
                const QString code = fields.value(QStringLiteral("f_curr_code")).trimmed();
                const QString rate = fields.value(QStringLiteral("rate")).trimmed();
                const QString dateText = fields.value(QStringLiteral("eff_date")).trimmed();
                const QDate date = ParseWorldDate(dateText);
                if (!IsRateCode(code.toLatin1()))
                    return refuse(QStringLiteral("an entry whose code is not three capitals"));
                // IsRateValue lets a comma through, but DecimalOf reads only a ".", so a comma is
                // refused here.
                if (!IsRateValue(rate.toLatin1()) || rate.contains(u','))
                    return refuse(QStringLiteral("%1 at a rate that is no positive decimal of at "
                                                 "most %2 characters")
                                      .arg(code)
                                      .arg(MaxRateValueLength));
                if (!date.isValid())
                    return refuse(
                        QStringLiteral("%1 with an effective date that is no date").arg(code));
                // Tomorrow's date still passes: on 31 January an entry for 1 February is taken,
                // one for 2 February refuses the body.
                if (today && date > today->addDays(1))
                    return refuse(QStringLiteral("%1 effective %2, after tomorrow")
                                      .arg(code, date.toString(Qt::ISODate)));
                const TWorldRate entry{code, rate, date,
                                       PlainText(fields.value(QStringLiteral("name")))};
                // try_emplace leaves an entry already there untouched and returns it, so both can
                // be compared below.
                auto [kept, added] = newest.try_emplace(code, entry);
                if (!added) {
                    TWorldRate &old = kept->second;
                    // Compared as numbers: "1.5" and "1.50" on the same day are a harmless repeat,
                    // "1.5" and "1.6" a contradiction.
                    if (date == old.Effective && DecimalOf(rate) != DecimalOf(old.Rate))
                        return refuse(QStringLiteral("%1 at two rates on %2")
                                          .arg(code, date.toString(Qt::ISODate)));
                    if (date > old.Effective)
                        old = entry;
                }
                if (!newestDate.isValid() || date > newestDate)
                    newestDate = date;
            }
            --depth;
            break;
        default: break;
        }
    }
    // Read to the end: a body cut off after its last entry is not taken.
    if (reader.hasError() || depth != 0)
        return refuse(notTheTable);
    if (entries == 0)
        return refuse(QStringLiteral("no rate"));
    // Only the newest date in the body counts; single entries may be older than the limit.
    if (today && newestDate.daysTo(*today) > WorldRates::MaxAgeDays)
        return refuse(QStringLiteral("rates effective %1, more than %2 days ago")
                          .arg(newestDate.toString(Qt::ISODate))
                          .arg(WorldRates::MaxAgeDays));
    TWorldTable table;
    table.Rates.reserve(newest.size());
    // The map is not used again, so its entries are moved out, in code order.
    for (auto &[code, rate] : newest)
        table.Rates.push_back(std::move(rate));
    table.Newest = newestDate;
    return table;
}

// One line per rate: code, rate, day as YYYY-MM-DD and name, with tabs between. The rate is the
// text that was read, not a number printed anew, so storing a table again and again does not
// change its digits.
QByteArray WorldTableText(const TWorldTable &table)
{
    QByteArray text;
    for (const TWorldRate &rate : table.Rates) {
        // A name is shown, never parsed: tabs and line breaks become blanks.
        text += rate.Code.toLatin1() + '\t' + rate.Rate.toLatin1() + '\t'
                + rate.Effective.toString(Qt::ISODate).toLatin1() + '\t'
                + PlainText(rate.Name).toUtf8() + "\r\n";
    }
    return text;
}

// The reverse of WorldTableText. Blank lines are skipped, but one malformed line, or no rate at
// all, gives nothing instead of part of a table.
std::optional<TWorldTable> ReadWorldTableText(const QByteArray &text)
{
    TWorldTable table;
    qsizetype start = 0;
    while (start < text.size()) {
        // The loop relies on NextKeptLine to move start forward, for an empty line too.
        const QByteArrayView line = NextKeptLine(text, start);
        if (line.isEmpty())
            continue;
        QByteArrayView fields[4];
        int count = 0;
        for (qsizetype from = 0; count < 4;) {
            // After three tabs the search stops and the rest of the line is the name, whatever it
            // holds. With fewer than three tabs count stays below 4 and the table is refused.
            const qsizetype tab = count < 3 ? line.indexOf('\t', from) : -1;
            fields[count++] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
            if (tab < 0)
                break;
            from = tab + 1;
        }
        if (count != 4 || !IsRateCode(fields[0]) || !IsRateValue(fields[1])
            || fields[2].size() != 10)
            return std::nullopt;
        const QDate day = IsoDay(fields[2]);
        const QString code = QString::fromLatin1(fields[0]);
        // The strict comparison refuses both a code out of order and a repeated one; Find and
        // WorldTableOver would go wrong on either.
        if (!day.isValid() || (!table.Rates.empty() && !(table.Rates.back().Code < code)))
            return std::nullopt; // a real day; codes in order, each once
        // The file may have been written by anyone: its names are read as
        // the UN's are.
        table.Rates.push_back({code, QString::fromLatin1(fields[1]), day,
                               PlainText(QString::fromUtf8(fields[3].data(), fields[3].size()))});
        if (!table.Newest.isValid() || day > table.Newest)
            table.Newest = day;
    }
    if (table.Rates.empty())
        return std::nullopt;
    return table;
}

// Walks both tables side by side in code order, so the result is ordered as well and holds each
// code once.
TWorldTable WorldTableOver(const TWorldTable &kept, const TWorldTable &fresh)
{
    TWorldTable table;
    // The limit counts from the newest rate of the fresh table, not from today.
    const QDate oldest = fresh.Newest.addDays(-WorldRates::MaxAgeDays);
    auto k = kept.Rates.begin();
    auto f = fresh.Rates.begin();
    while (k != kept.Rates.end() || f != fresh.Rates.end()) {
        if (f == fresh.Rates.end() || (k != kept.Rates.end() && k->Code < f->Code)) {
            // A code missing from the fresh table survives until its rate is too old, so a
            // currency left out of one body does not vanish at once.
            if (k->Effective >= oldest)
                table.Rates.push_back(*k);
            ++k;
        } else if (k == kept.Rates.end() || f->Code < k->Code) {
            table.Rates.push_back(*f++);
        } else {
            // A kept rate newer than the body's is one the body has not caught up with.
            table.Rates.push_back(k->Effective > f->Effective ? *k : *f);
            ++k;
            ++f;
        }
    }
    // Counted anew, since the newest day may come from a kept rate as well as from a fresh one.
    for (const TWorldRate &rate : table.Rates)
        if (!table.Newest.isValid() || rate.Effective > table.Newest)
            table.Newest = rate.Effective;
    return table;
}

// The text to store in place of the kept file. When the body is refused there is none, and fault
// holds ReadWorldRates' reason.
std::optional<QByteArray> WorldRatesContents(const QByteArray &body, QDate today, QString *fault,
                                             const TWorldTable &kept)
{
    const std::optional<TWorldTable> table = ReadWorldRates(body, today, fault);
    if (!table)
        return std::nullopt;
    return WorldTableText(WorldTableOver(kept, *table));
}

// A missing, oversized or malformed file gives an empty table; the caller cannot tell these apart.
TWorldTable ReadWorldRatesFile(const QString &path)
{
    // A pipe or a device under the name is no table, as a missing file.
    QFile file;
    if (!OpenRegularFile(path, file) || file.size() > WorldRates::MaxSize)
        return {};
    // The read has its own bound, so a file that grows after the size check still cannot fill the
    // memory.
    return ReadWorldTableText(file.read(WorldRates::MaxSize + 1)).value_or(TWorldTable{});
}

bool WorldRatesDue(TDateTime keptFileDate, QDate keptNewest, TInstant now)
{
    const TDateTime local = LocalDateTime(now);
    // A recently written file is left alone whatever it holds. A date further ahead than
    // FutureSkew does not count as recent, or a file stamped by a wrong clock could hold back
    // refreshes for long.
    if (!IsOlderThanEightHours(keptFileDate, local) && keptFileDate <= local + FutureSkew)
        return false;
    const QDate today = UtcDate(now);
    // Due while the kept table has no rate from the current UTC month: on 3 March a newest day of
    // 1 February is due, one of 1 March is not.
    return !keptNewest.isValid() || keptNewest < QDate(today.year(), today.month(), 1);
}

// Nothing when no refresh is due; otherwise the kept table, ready to be passed on to
// WorldRatesContents. That table may be empty, which is not the same as nothing.
std::optional<TWorldTable> WorldTableDue(const QString &path, TInstant now)
{
    const TDateTime date = GetFileDate(path);
    // The cheap look first: a table written in the last eight hours is not
    // read for its date.
    if (!WorldRatesDue(date, QDate(), now))
        return std::nullopt;
    // A file date of 0 spares the read; the empty table has no valid newest day and so counts as
    // due.
    TWorldTable kept = date == 0 ? TWorldTable{} : ReadWorldRatesFile(path);
    if (!WorldRatesDue(date, kept.Newest, now))
        return std::nullopt;
    return kept;
}

bool WorldRatesNeedRefresh(const QString &path, TInstant now)
{
    return WorldTableDue(path, now).has_value();
}

// Finds the code in any case. The text has a "." whatever the table's separator; an empty one
// means the code has no fixed parity.
QString LegalParity(QStringView code)
{
    for (const TParity &parity : Parities)
        if (code.compare(QLatin1String(parity.Code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(parity.Value);
    return QString();
}

TMergedRates MergeWorldRates(TRateList rates, const TWorldTable &world, QChar decimalSeparator)
{
    // The codes the rates list, in capitals, one bit each: a UN code is
    // three capitals, and a rate file of many lines must not cost a string
    // for each.
    std::vector<bool> listed(26 * 26 * 26);
    qsizetype characters = 0; // of the lines with their parities
    bool withParity = false;
    for (qsizetype i = 0; i < rates.size(); ++i) {
        const QStringView line = rates.at(i);
        const QStringView name = LineName(line);
        characters += line.size();
        if (const int bit = CodeBit(name); bit >= 0)
            listed[size_t(bit)] = true;
        const QString parity = i == 0 || name.size() != 3 ? QString() : LegalParity(name);
        if (!parity.isEmpty()) {
            withParity = true;
            // Trades the old line's length for the new one's: "XOF=650" has 7 characters,
            // "XOF=655.957" has 3 + 1 + 7 = 11, so 4 are added.
            characters += name.size() + 1 + parity.size() - line.size();
        }
    }
    TMergedRates merged;
    if (!withParity) {
        // With no parity to put in, the table is moved whole instead of being copied line by line.
        merged.Rates = std::move(rates);
    } else {
        merged.Rates.reserve(characters, rates.size());
        for (qsizetype i = 0; i < rates.size(); ++i) {
            const QStringView line = rates.at(i);
            const QStringView name = LineName(line);
            const QString parity = LegalParity(name);
            if (parity.isEmpty() || i == 0)
                merged.Rates.append(line);
            else
                merged.Rates.append(name.toString() + u'='
                                    + WithSeparator(parity, decimalSeparator));
        }
    }
    if (world.Rates.empty())
        return merged;

    // Units per euro = units per dollar x dollars per euro.
    std::optional<double> dollarsPerEuro = RateOf(merged.Rates, u"USD", decimalSeparator);
    // The rate file's own dollar rate comes first. Failing that, the UN's euro quote is turned
    // round: 0.8 euros per dollar are 1 / 0.8 = 1.25 dollars per euro.
    if (!dollarsPerEuro) {
        const TWorldRate *euro = world.Find(u"EUR");
        const double eurosPerDollar = euro ? DecimalOf(euro->Rate) : 0;
        if (eurosPerDollar > 0)
            dollarsPerEuro = 1 / eurosPerDollar;
    }
    // Room for the UN's lines at once: a table of many lines grown line by
    // line would be copied into twice its size.
    constexpr qsizetype LongestLine = 3 + 1 + 24; // a code, "=", a rate RateText writes
    merged.Rates.reserve(qsizetype(world.Rates.size()) * LongestLine, qsizetype(world.Rates.size()));
    // Origins.Lines counts from this line: its entry n belongs to line First + n of the table.
    merged.Origins.First = merged.Rates.size();
    for (const TWorldRate &rate : world.Rates) {
        if (const int bit = CodeBit(rate.Code); bit >= 0 && listed[size_t(bit)])
            continue;
        const QString parity = LegalParity(rate.Code);
        if (!parity.isEmpty()) {
            // A parity needs no dollar rate and gets no UN origin, since its value is not the
            // UN's.
            merged.Rates.append(rate.Code + u'=' + WithSeparator(parity, decimalSeparator));
            continue;
        }
        // Goes on rather than stopping, because codes with a parity may still follow.
        if (!dollarsPerEuro)
            continue;
        // At 150 units per dollar and 1.2 dollars per euro the line reads 180 units per euro.
        const double perEuro = DecimalOf(rate.Rate) * *dollarsPerEuro;
        if (!std::isfinite(perEuro) || perEuro <= 0)
            continue;
        merged.Rates.append(rate.Code + u'=' + RateText(perEuro, decimalSeparator));
        merged.Origins.Lines.resize(size_t(merged.Rates.size() - merged.Origins.First));
        merged.Origins.Lines.back() = {QString::fromLatin1(WorldSource), rate.Effective, rate.Name};
    }
    return merged;
}

QString FormatWorldDay(QDate day)
{
    const TEditionTexts &edition = Edition();
    // The edition's month names stand in one text with blanks between; unless they split into
    // exactly twelve the day is shown as empty, which keeps the index below in range.
    const QStringList months = edition.WorldMonths.split(u' ');
    if (!day.isValid() || months.size() != 12)
        return QString();
    return edition.WorldDay.arg(day.day()).arg(months[day.month() - 1]).arg(day.year());
}

bool WorldRateIsOld(QDate day, QDate today)
{
    if (!day.isValid() || !today.isValid())
        return false;
    // Going to the first of the month before adding one avoids a shortened date such as 31 January
    // plus a month. A rate of any day in January is old from 16 February: 1 February plus 14 days
    // is the last day it still passes.
    const QDate nextMonth = QDate(day.year(), day.month(), 1).addMonths(1);
    return today > nextMonth.addDays(14);
}

QString WorldRateNote(QStringView first, const TRateOrigin &firstOrigin, QStringView second,
                      const TRateOrigin &secondOrigin, QDate today)
{
    const TEditionTexts &edition = Edition();
    const QLatin1String un(WorldSource);
    const bool hasFirst = firstOrigin.Source == un;
    // The same code on both sides, in whatever case, is noted only once.
    const bool hasSecond =
        secondOrigin.Source == un && first.compare(second, Qt::CaseInsensitive) != 0;
    const QString firstCode = first.toString().toUpper();
    const QString secondCode = second.toString().toUpper();
    const auto day = [&edition, today](QDate effective) {
        QString text = FormatWorldDay(effective);
        if (WorldRateIsOld(effective, today))
            text += edition.WorldRateAge.arg(effective.daysTo(today));
        return text;
    };
    // Two UN rates of the same day share one sentence; otherwise each gets its own below, and the
    // note is empty when neither rate is the UN's.
    if (hasFirst && hasSecond && firstOrigin.Day == secondOrigin.Day)
        return edition.WorldRateMany.arg(firstCode + QStringLiteral(", ") + secondCode,
                                         day(firstOrigin.Day));
    QString note;
    if (hasFirst)
        note += edition.WorldRateOne.arg(firstCode, day(firstOrigin.Day));
    if (hasSecond)
        note += edition.WorldRateOne.arg(secondCode, day(secondOrigin.Day));
    return note;
}

TMergedRates ReadMergedRates(const QString &rateFile, const QString &worldFile)
{
    TRateList rates = ReadRateFile(rateFile);
    const TWorldTable world = ReadWorldRatesFile(worldFile);
    // Without UN rates the rate file's lines are returned as read: MergeWorldRates is not called,
    // so no legal parity replaces a quoted value either.
    if (world.Rates.empty()) {
        TMergedRates merged;
        merged.Rates = std::move(rates);
        return merged;
    }
    return MergeWorldRates(std::move(rates), world, Edition().OwnSeparator);
}
