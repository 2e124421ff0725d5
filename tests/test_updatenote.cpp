// Compiled once, linked and run as each edition: what the update label says,
// with the texts of the edition the test was linked as.

#include "core/Edition.h"
#include "core/TUpdateNote.h"
#include "core/U_WorldRates.h"

#include <QtTest>

#include <optional>

// Pins down the one line of text that tells the user how old the conversion rates are.
// Table-driven tests feed date, chosen currencies, check state and today's date into a fresh
// TUpdateNote and compare its text; others cover the setters' return values, the merging of
// several sources' results into one TCheckNote, and the way from a TConverter to the note. Each
// row carries the English and the German text, and the linked edition decides which is compared.
// Small builders make the inputs, so rows and expected values are put together alike. The metatype
// declarations let these types travel through Qt Test's data tables.
Q_DECLARE_METATYPE(TChosenRate)
Q_DECLARE_METATYPE(std::optional<TCheckNote>)
Q_DECLARE_METATYPE(std::vector<TSourceCheck>)
Q_DECLARE_METATYPE(TCheckNote)

namespace {

// Decided by identity, not by content: the linked edition is German exactly when Edition() returns
// the very object that GermanEdition() returns.
const bool German = &Edition() == &GermanEdition();

// A fixed locale, so the expected dates don't depend on the regional settings of the machine that
// runs the test.
const QLocale Us(QLocale::English, QLocale::UnitedStates);
// The day a UN rate gets unless a row names another; it shows as "1 Nov 2026" or "1. Nov. 2026".
const QDate November(2026, 11, 1);

TDateTime At(QDate day, QTime time)
{
    // Built in UTC, so no daylight saving gap of the machine's own zone can make a given time
    // invalid.
    return DateTimeFromQDateTime(QDateTime(day, time, Qt::UTC));
}

// A currency of the rate file, and one at the UN's rate of that day.
TChosenRate Own(const char *code)
{
    // The empty origin is what marks a rate of the rate file; such a currency adds no note to the
    // label.
    return {QString::fromLatin1(code), {}};
}

TChosenRate Un(const char *code, QDate day = November)
{
    // The origin pairs the source's name with the day of the rate. The source makes it a UN rate,
    // the day is what the label prints and counts an age from.
    return {QString::fromLatin1(code), {QString::fromLatin1(WorldSource), day}};
}

// A source's check that ended so.
TSourceCheck Ended(TRateSource source, TCheckResult result, int status = 0)
{
    // The status stays 0 unless a row gives one; only the HttpStatus result needs it, for its
    // number is part of the text.
    TSourceCheck check;
    check.Source = source;
    check.Result = result;
    check.Status = status;
    return check;
}

// An hour of one digit, so that the two locales differ visibly: "07:12" in German format, "7:12
// AM" in US format.
const QTime CheckedAt(7, 12);

TCheckNote Note(TRateCheck result, const TSourceCheck &failure = {})
{
    // Without a failure the note holds a default TSourceCheck, which is also what checkNote()
    // expects beside Current and Newer.
    return {result, CheckedAt, failure};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table for
// the slot of the same name, which then runs once per row.
class TestUpdateNote : public QObject
{
    Q_OBJECT

private slots:
    // The label's whole text from what the window knows, byte for byte in
    // each edition.
    void text_data()
    {
        // Columns, the order of the values streamed in the row helper, and the QFETCH names and
        // types in text() must all agree; a mismatch stops the test at run time.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<TDateTime>("date");
        QTest::addColumn<TChosenRate>("first");
        QTest::addColumn<TChosenRate>("second");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<std::optional<TCheckNote>>("outcome");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");

        const TDateTime afternoon = At(QDate(2026, 7, 6), QTime(16, 0, 2));
        // A time of exactly midnight stands for a date without a time, so the label leaves the
        // time out.
        const TDateTime midnight = At(QDate(2026, 7, 6), QTime(0, 0));
        const std::optional<TCheckNote> none;
        // Typed parameters let rows pass 0, {} or none and still stream the column's exact type; a
        // bare 0 streamed would be an int and not fit the TDateTime column. The texts go through
        // fromUtf8 because they hold characters such as "·" and "ü".
        const auto row = [](const char *name, const QLocale &locale, TDateTime date,
                            const TChosenRate &first, const TChosenRate &second, bool checking,
                            std::optional<TCheckNote> outcome, const char *english,
                            const char *german) {
            QTest::newRow(name) << locale << date << first << second << checking << outcome
                                << QString::fromUtf8(english) << QString::fromUtf8(german);
        };
        row("date only", Us, afternoon, Own("EUR"), Own("USD"), false, none,
            "Last conversion rate update: 7/6/2026 4:00:02 PM",
            "Letztes Kurs-Update: 7/6/2026 4:00:02 PM");
        row("midnight: the date alone", Us, midnight, Own("EUR"), Own("USD"), false, none,
            "Last conversion rate update: 7/6/2026", "Letztes Kurs-Update: 7/6/2026");
        // Zero is the TDateTime of 30 December 1899 at midnight, so with no date known the label
        // shows that day, without a time.
        row("no rate file, no currency", Us, 0, {}, {}, false, none,
            "Last conversion rate update: 12/30/1899", "Letztes Kurs-Update: 12/30/1899");
        // The locale shapes only the date and time. The words come from the edition, so English
        // words stand beside a German date here.
        row("the user's regional settings", QLocale(QLocale::German, QLocale::Germany), afternoon,
            Own("EUR"), Own("USD"), false, none, "Last conversion rate update: 06.07.2026 16:00:02",
            "Letztes Kurs-Update: 06.07.2026 16:00:02");
        // Only the currency with a UN origin is named. Its day follows the edition's wording, not
        // the locale: the US locale still gives "1. Nov. 2026" in the German text.
        row("second at a UN rate", Us, midnight, Own("EUR"), Un("ARS"), false, none,
            "Last conversion rate update: 7/6/2026 · ARS: UN rate of 1 Nov 2026",
            "Letztes Kurs-Update: 7/6/2026 · ARS: UN-Kurs vom 1. Nov. 2026");
        // Two currencies of the same day share one note in the plural, and the code given as "ars"
        // is shown in capitals.
        row("both at UN rates of one day", Us, midnight, Un("ars"), Un("NGN"), false, none,
            "Last conversion rate update: 7/6/2026 · ARS, NGN: UN rates of 1 Nov 2026",
            "Letztes Kurs-Update: 7/6/2026 · ARS, NGN: UN-Kurse vom 1. Nov. 2026");
        // Different days can't share a note, so each currency gets its own, in the singular.
        row("UN rates of two days", Us, midnight, Un("ARS", QDate(2026, 10, 15)), Un("NGN"), false,
            none,
            "Last conversion rate update: 7/6/2026 · ARS: UN rate of 15 Oct 2026 · NGN: UN rate "
            "of 1 Nov 2026",
            "Letztes Kurs-Update: 7/6/2026 · ARS: UN-Kurs vom 15. Okt. 2026 · NGN: UN-Kurs vom 1. "
            "Nov. 2026");
        // The source decides, not the day: an origin with a day but an empty source adds no note.
        row("a day without the UN is the rate file's", Us, midnight, Own("EUR"),
            {QStringLiteral("NOK"), {QString(), November}}, false, none,
            "Last conversion rate update: 7/6/2026", "Letztes Kurs-Update: 7/6/2026");
        row("checking", Us, afternoon, Own("EUR"), Own("USD"), true, none,
            "Last conversion rate update: 7/6/2026 4:00:02 PM (checking for newer rates…)",
            "Letztes Kurs-Update: 7/6/2026 4:00:02 PM (Suche nach neueren Kursen …)");
        // Fixes the order of the parts: file date, UN note, then the running check in brackets.
        row("checking after the UN note", Us, midnight, Un("ARS"), Own("EUR"), true, none,
            "Last conversion rate update: 7/6/2026 · ARS: UN rate of 1 Nov 2026 (checking for "
            "newer rates…)",
            "Letztes Kurs-Update: 7/6/2026 · ARS: UN-Kurs vom 1. Nov. 2026 (Suche nach neueren "
            "Kursen …)");
        row("checking with no rate file", Us, 0, {}, {}, true, none,
            "Last conversion rate update: 12/30/1899 (checking for newer rates…)",
            "Letztes Kurs-Update: 12/30/1899 (Suche nach neueren Kursen …)");
        const QLocale de(QLocale::German, QLocale::Germany);
        // A finished check adds its result and its time, the latter in the locale's short format
        // without seconds.
        row("a check that found nothing newer", de, midnight, Own("EUR"), Own("USD"), false,
            Note(TRateCheck::Current),
            "Last conversion rate update: 06.07.2026 · nothing newer "
            "(checked 07:12)",
            "Letztes Kurs-Update: 06.07.2026 · nichts Neueres (geprüft 07:12)");
        row("a check that brought newer rates, after the UN note", de, midnight, Un("ARS"),
            Own("EUR"), false, Note(TRateCheck::Newer),
            "Last conversion rate update: 06.07.2026 · ARS: UN rate of 1 Nov 2026 · newer rates "
            "(checked 07:12)",
            "Letztes Kurs-Update: 06.07.2026 · ARS: UN-Kurs vom 1. Nov. 2026 · neuere Kurse "
            "(geprüft 07:12)");
        // The number of the status goes into the text. After a failure the brackets hold the time
        // alone, without "checked".
        row("a server's error status", de, midnight, Own("EUR"), Own("USD"), false,
            Note(TRateCheck::Failed,
                 Ended(TRateSource::CentralBank, TCheckResult::HttpStatus, 503)),
            "Last conversion rate update: 06.07.2026 · check failed: the server answered 503 "
            "(07:12)",
            "Letztes Kurs-Update: 06.07.2026 · Prüfung fehlgeschlagen: der Server antwortete 503 "
            "(07:12)");
        row("no connection", de, midnight, Own("EUR"), Own("USD"), false,
            Note(TRateCheck::Failed, Ended(TRateSource::CentralBank, TCheckResult::NoConnection)),
            "Last conversion rate update: 06.07.2026 · check failed: no connection (07:12)",
            "Letztes Kurs-Update: 06.07.2026 · Prüfung fehlgeschlagen: keine Verbindung (07:12)");
        row("an answer that held no rates", de, midnight, Own("EUR"), Own("USD"), false,
            Note(TRateCheck::Failed, Ended(TRateSource::CentralBank, TCheckResult::Refused)),
            "Last conversion rate update: 06.07.2026 · check failed: the answer held no usable "
            "rates (07:12)",
            "Letztes Kurs-Update: 06.07.2026 · Prüfung fehlgeschlagen: die Antwort enthielt keine "
            "brauchbaren Kurse (07:12)");
        row("the check's time in the user's format", Us, midnight, Own("EUR"), Own("USD"), false,
            Note(TRateCheck::Current),
            "Last conversion rate update: 7/6/2026 · nothing newer (checked 7:12 AM)",
            "Letztes Kurs-Update: 7/6/2026 · nichts Neueres (geprüft 7:12 AM)");
    }
    void text()
    {
        QFETCH(QLocale, locale);
        QFETCH(TDateTime, date);
        QFETCH(TChosenRate, first);
        QFETCH(TChosenRate, second);
        QFETCH(bool, checking);
        QFETCH(std::optional<TCheckNote>, outcome);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // A new note for each row, so nothing set by an earlier row can show up in the text. No
        // row combines a running check with a finished outcome.
        TUpdateNote note(locale);
        note.SetFileDate(date);
        note.SetChoice(first, second);
        note.SetChecking(checking);
        note.SetCheckOutcome(outcome);
        // Three days old: fresh rates say no age.
        note.SetRatesDay(QDate(2026, 7, 6), QDate(2026, 7, 9));
        QCOMPARE(note.Text(), German ? german : english);
    }

    // Old rates say their age: a rate file more than a week old after its
    // date, a UN rate after its day once its month and 15 days have passed.
    void ages_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<TChosenRate>("second");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        const auto row = [](const char *name, QDate today, const TChosenRate &second, bool old,
                            const char *english, const char *german) {
            QTest::newRow(name) << today << second << old << QString::fromUtf8(english)
                                << QString::fromUtf8(german);
        };
        // The rate file is of 6 Nov 2026 throughout.
        row("a week: fresh", QDate(2026, 11, 13), Own("USD"), false,
            "Last conversion rate update: 11/6/2026", "Letztes Kurs-Update: 11/6/2026");
        // The first day that counts as old: 6 to 14 November is 8 days, while the 7 days of the
        // row before still show no age.
        row("eight days: old", QDate(2026, 11, 14), Own("USD"), true,
            "Last conversion rate update: 11/6/2026 · 8 days old",
            "Letztes Kurs-Update: 11/6/2026 · 8 Tage alt");
        row("thirty days", QDate(2026, 12, 6), Own("USD"), true,
            "Last conversion rate update: 11/6/2026 · 30 days old",
            "Letztes Kurs-Update: 11/6/2026 · 30 Tage alt");
        // From 6 November 2026 to 2 August 2029 is 1,000 days, enough to need a group separator.
        // It is the comma in both editions, since ages() sets the US locale as default.
        row("a thousand days, grouped", QDate(2029, 8, 2), Own("USD"), true,
            "Last conversion rate update: 11/6/2026 · 1,000 days old",
            "Letztes Kurs-Update: 11/6/2026 · 1,000 Tage alt");
        // October's rate keeps for 15 days past the month's end, to 15 November. On the 14th it is
        // 25 days old and shows no age; the note is old through the rate file's 8 days alone.
        row("a UN rate on its month's 15th day after: not yet old", QDate(2026, 11, 14),
            Un("ARS", QDate(2026, 10, 20)), true,
            "Last conversion rate update: 11/6/2026 · 8 days old · ARS: UN rate of 20 Oct 2026",
            "Letztes Kurs-Update: 11/6/2026 · 8 Tage alt · ARS: UN-Kurs vom 20. Okt. 2026");
        // 16 November lies past 31 October plus 15 days, so the UN rate now says its age, counted
        // from its own day: 1 October to 16 November is 46 days. The file's 10 days are counted
        // apart.
        row("a UN rate the day after: old", QDate(2026, 11, 16), Un("ARS", QDate(2026, 10, 1)),
            true,
            "Last conversion rate update: 11/6/2026 · 10 days old · ARS: UN rate of 1 Oct 2026, "
            "46 days old",
            "Letztes Kurs-Update: 11/6/2026 · 10 Tage alt · ARS: UN-Kurs vom 1. Okt. 2026, 46 "
            "Tage alt");
        // The file is 7 days old and still fresh, so the UN rate alone makes the note old:
        // September's limit ended on 15 October, and 1 September to 13 November is 73 days.
        row("an old UN rate beside fresh rates", QDate(2026, 11, 13), Un("ARS", QDate(2026, 9, 1)),
            true,
            "Last conversion rate update: 11/6/2026 · ARS: UN rate of 1 Sep 2026, 73 days old",
            "Letztes Kurs-Update: 11/6/2026 · ARS: UN-Kurs vom 1. Sept. 2026, 73 Tage alt");
        // A clock set before the file's date makes no age.
        row("a file from the future", QDate(2026, 11, 1), Own("USD"), false,
            "Last conversion rate update: 11/6/2026", "Letztes Kurs-Update: 11/6/2026");
    }
    void ages()
    {
        QFETCH(QDate, today);
        QFETCH(TChosenRate, second);
        QFETCH(bool, old);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // Numbers grouped as the program's own locale has them.
        const QLocale before;
        // The default must change only after the old one was taken above, since a
        // default-constructed QLocale picks up whatever default holds at that moment.
        QLocale::setDefault(Us);
        TUpdateNote note(Us);
        note.SetFileDate(At(QDate(2026, 11, 6), QTime(0, 0)));
        note.SetChoice(Own("EUR"), second);
        // The first day is the one the file's age is counted from, the second is today. The
        // printed date comes separately from SetFileDate().
        note.SetRatesDay(QDate(2026, 11, 6), today);
        QCOMPARE(note.Text(), German ? german : english);
        // One flag for the whole note: true as soon as either the rate file or a chosen UN rate is
        // old.
        QCOMPARE(note.Old(), old);
        QLocale::setDefault(before);
    }

    // The window shows the text again only when a setter says it changed:
    // a keystroke sets the same choice again, a new currency from the rate
    // file changes no note, and "checking" goes once the fetch is over.
    void changes()
    {
        TUpdateNote note(Us);
        const QString start = note.Text();
        // False although the codes are new: the return value tells whether the label's text
        // changed, and rates of the rate file don't appear in it.
        QVERIFY(!note.SetChoice(Own("EUR"), Own("USD")));
        QVERIFY(!note.SetChoice(Own("EUR"), Own("USD")));
        QVERIFY(!note.SetChoice(Own("EUR"), Own("GBP")));
        QCOMPARE(note.Text(), start);
        QVERIFY(note.SetChoice(Own("EUR"), Un("ARS")));
        QVERIFY(!note.SetChoice(Own("EUR"), Un("ARS")));
        // A revised UN rate of another day is a new note.
        QVERIFY(note.SetChoice(Own("EUR"), Un("ARS", QDate(2026, 11, 20))));
        // Leaving the UN rate takes its note away, which is a change too, and brings back the
        // starting text.
        QVERIFY(note.SetChoice(Own("EUR"), Own("GBP")));
        QCOMPARE(note.Text(), start);

        QVERIFY(note.SetFileDate(At(QDate(2026, 7, 6), QTime(0, 0))));
        QVERIFY(!note.SetFileDate(At(QDate(2026, 7, 6), QTime(0, 0))));
        QVERIFY(note.SetChecking(true));
        QVERIFY(note.Checking());
        QVERIFY(!note.SetChecking(true));
        QVERIFY(note.SetChecking(false));
        // Trimmed, so the search is for the words themselves and doesn't hang on blanks at the
        // ends of the edition's text.
        QVERIFY(!note.Text().contains(Edition().UpdateChecking.trimmed()));
        // A day that gives no age changes nothing; an age does, once.
        QVERIFY(!note.SetRatesDay(QDate(2026, 7, 6), QDate(2026, 7, 9)));
        // 6 July to 9 August is 34 days, past the week a rate file stays fresh; the 3 days before
        // gave no age and so no change.
        QVERIFY(note.SetRatesDay(QDate(2026, 7, 6), QDate(2026, 8, 9)));
        QVERIFY(!note.SetRatesDay(QDate(2026, 7, 6), QDate(2026, 8, 9)));
        QVERIFY(note.Old());
        QVERIFY(note.SetCheckOutcome(Note(TRateCheck::Newer)));
        QVERIFY(!note.SetCheckOutcome(Note(TRateCheck::Newer)));
        // An empty outcome takes the result of the last check off the label again, and that counts
        // as a change.
        QVERIFY(note.SetCheckOutcome(std::nullopt));
    }

    // What a check's sources come to: the rates' check speaks for the
    // label, the UN's only when the rates were not asked, and anything newer
    // is newer rates.
    void checkNote_data()
    {
        QTest::addColumn<std::vector<TSourceCheck>>("checks");
        QTest::addColumn<TCheckNote>("note");
        // Stands for the check of the rates themselves, the one that speaks first; the status is
        // needed only for the HttpStatus rows.
        const auto bank = [](TCheckResult result, int status = 0) {
            return Ended(TRateSource::CentralBank, result, status);
        };
        const auto world = [](TCheckResult result) { return Ended(TRateSource::World, result); };
        using R = TCheckResult;
        QTest::newRow("both current")
            << std::vector{bank(R::Current), world(R::Current)} << Note(TRateCheck::Current);
        // One newer source is enough, even when the rates' own check found nothing newer.
        QTest::newRow("the UN's newer table")
            << std::vector{bank(R::Current), world(R::Newer)} << Note(TRateCheck::Newer);
        // The UN's check stands first in the list here and in some later rows, to show that the
        // outcome follows from the source and not from its place. Newer rates also outweigh the
        // UN's timeout.
        QTest::newRow("newer rates, the UN failing")
            << std::vector{world(R::TimedOut), bank(R::Newer)} << Note(TRateCheck::Newer);
        // The note carries the failed check itself, status included, because the label prints the
        // 503 from it.
        QTest::newRow("the rates failing, the UN current")
            << std::vector{world(R::Current), bank(R::HttpStatus, 503)}
            << Note(TRateCheck::Failed, bank(R::HttpStatus, 503));
        // With the rates' check answered, the UN's failure stays out of the note.
        QTest::newRow("the UN failing, the rates current")
            << std::vector{world(R::NoConnection), bank(R::Current)} << Note(TRateCheck::Current);
        // Skipped means the rates were not asked, so the UN's result takes their place, and its
        // failure is the one carried.
        QTest::newRow("no rate address: the UN's check")
            << std::vector{bank(R::Skipped), world(R::Refused)}
            << Note(TRateCheck::Failed, world(R::Refused));
        // A newer history is no newer rate: the note stays at Current.
        QTest::newRow("a newer history alone")
            << std::vector{bank(R::Current), Ended(TRateSource::History, R::Newer)}
            << Note(TRateCheck::Current);
        // With no other source to speak, the skipped check itself becomes the failure.
        QTest::newRow("nothing to ask")
            << std::vector{bank(R::Skipped)} << Note(TRateCheck::Failed, bank(R::Skipped));
    }
    void checkNote()
    {
        QFETCH(std::vector<TSourceCheck>, checks);
        QFETCH(TCheckNote, note);
        // The time passed in must come back unchanged in the note, since the expected notes are
        // built with the same CheckedAt.
        QCOMPARE(CheckNoteOf(checks, CheckedAt), note);
    }

    // The chosen lines of the converter, with the origins its table came
    // with: the rate file's lines have none.
    void choiceFromTheConverter()
    {
        TConverter converter(Edition().OwnSeparator);
        // Two lists side by side: the origin at each place belongs to the line at that place, so
        // only ARS, the third, has one.
        converter.SetRates(
            TRateList{Edition().EuroLine, QStringLiteral("USD=2"), QStringLiteral("ARS=1500")},
            {{}, {}, {QString::fromLatin1(WorldSource), November}});
        // Both arguments are line indexes counted from 0: the euro line first, ARS second.
        converter.Choose(0, 2);
        QCOMPARE(ChosenRate(converter, 2), Un("ARS"));
        QCOMPARE(ChosenRate(converter, 1), Own("USD"));
        // Index 3 is one past the last of the three lines and gives an empty choice.
        QCOMPARE(ChosenRate(converter, 3), TChosenRate());
        TUpdateNote note(Us);
        // This overload reads the chosen lines from the converter itself, and reports a change
        // just as the one with two rates does.
        QVERIFY(note.SetChoice(converter));
        // Only the end is compared, since no file date was set and the front of the label isn't
        // the matter here.
        QVERIFY(note.Text().endsWith(German ? QStringLiteral(" · ARS: UN-Kurs vom 1. Nov. 2026")
                                            : QStringLiteral(" · ARS: UN rate of 1 Nov 2026")));
        converter.Choose(0, 1);
        QVERIFY(note.SetChoice(converter));
        QVERIFY(!note.Text().contains(QLatin1String("ARS")));
    }
};

// Gives a main() with a QCoreApplication only, so the test needs no display. The moc output
// follows because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestUpdateNote)
#include "test_updatenote.moc"
