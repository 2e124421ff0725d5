// Compiled once, linked and run as each edition: what the rate details
// window says, with the texts of the edition the test was linked as.

#include "core/Edition.h"
#include "core/TRateDetails.h"
#include "core/U_WorldRates.h"

#include <QtTest>

// Checks the texts of a rate details window: a pair's rate both ways, the origin of each side, and
// how the last check of each rate source ended. The pair tests take a small converter with known
// rates, choose two of its lines, hand it to a TRateDetails with the rate file's date and compare
// the resulting lines. Rows carry the English and the German wording side by side, and the German
// flag picks the one that counts in this run. The locale is passed in separately, so words and
// number formats vary independently. The tests share nothing but constants and can run in any
// order.
Q_DECLARE_METATYPE(TSourceCheck)

namespace {

// Compares addresses, not contents: this holds only while both functions return references to the
// same object. It is worked out once, before main runs, and picks the expected wording in the
// tests below.
const bool German = &Edition() == &GermanEdition();

// Fixed locales keep the expected texts independent of the machine's regional settings. They are
// also independent of the edition: the German wording with US formats reads "vom 7/6/2026".
const QLocale Us(QLocale::English, QLocale::UnitedStates);
const QLocale Germany(QLocale::German, QLocale::Germany);
// The day given to the UN's lines. It differs from the rate file's 6 July, so a text that took the
// wrong one of the two dates would not match.
const QDate November(2026, 11, 1);

// Builds the moment in UTC, so that the value does not shift with the time zone of the machine
// running the test.
TDateTime At(QDate day, QTime time)
{
    return DateTimeFromQDateTime(QDateTime(day, time, Qt::UTC));
}

// The rate file's date, as the starter file carries it.
TDateTime FileDate()
{
    return At(QDate(2026, 7, 6), QTime(16, 0, 2));
}

// Test rates are written with a dot and turned into the edition's own separator here, because the
// converter is constructed with that separator. With a comma, "USD=1.1415" becomes "USD=1,1415".
// Every dot in the text is replaced, so a line may hold no other dots.
QString Line(const char *text)
{
    return QString(QString::fromLatin1(text)).replace(QLatin1Char('.'), Edition().OwnSeparator);
}

// A converter as the main window holds it: the rate file's lines, then the
// UN's, crossed into units per euro, and the parities by law.
TConverter MergedConverter()
{
    TConverter converter(Edition().OwnSeparator);
    // The order matters, as the origins below go by position: 0 is the euro, 1 USD, 2 JPY, 3 IDR,
    // 4 ARS and 5 XOF. All values are units per euro.
    TRateList rates{Edition().EuroLine,  Line("USD=1.1415"),  Line("JPY=183.06"),
                    Line("IDR=19256.3"), Line("ARS=1623.71"), Line("XOF=655.957")};
    TRateOrigins origins;
    origins.First = 4;
    // XOF is given the UN as its source as well, yet pairLines expects it to be described as a
    // parity fixed by law: the parity goes before the recorded origin.
    origins.Lines = {{QString::fromLatin1(WorldSource), November},
                     {QString::fromLatin1(WorldSource), November}};
    converter.SetRates(std::move(rates), std::move(origins));
    return converter;
}

// Searches from the top and returns the first line with exactly this code, upper and lower case
// told apart, or -1 when there is none. Callers pass the result straight to Choose, so pairLines
// checks afterwards that both sides were found.
int LineOf(const TConverter &converter, const char *code)
{
    for (int i = 0; i < converter.Count(); ++i)
        if (converter.Code(i) == QLatin1String(code))
            return i;
    return -1;
}

// The three closing lines of a window whose sources have not been checked, in the order Lines()
// gives them: daily rates, monthly rates, history. They follow the pair's lines, and stand alone
// when there is no pair.
QString NotChecked()
{
    return German ? QStringLiteral(
               "Europäische Zentralbank, Tageskurse: seit dem Programmstart nicht geprüft\n"
               "UN-Finanzabteilung, Monatskurse: seit dem Programmstart nicht geprüft\n"
               "Europäische Zentralbank, Kursverlauf: seit dem Programmstart nicht geprüft")
                  : QStringLiteral(
                      "European Central Bank, daily rates: not checked since the program started\n"
                      "UN Treasury, monthly rates: not checked since the program started\n"
                      "European Central Bank, history: not checked since the program started");
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added. QFETCH finds a column by name and type, so both must match the addColumn call.
class TestRateDetails : public QObject
{
    Q_OBJECT

private slots:
    // Every line the window shows for a pair, from the converter's chosen
    // lines: the rate both ways, then each currency's source and day.
    void pairLines_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");

        // Codes are plain ASCII, but the expected texts hold umlauts and have to be read as UTF-8;
        // as Latin-1 each umlaut would turn into two wrong characters.
        const auto row = [](const char *name, const QLocale &locale, const char *first,
                            const char *second, const char *english, const char *german) {
            QTest::newRow(name) << locale << QString::fromLatin1(first)
                                << QString::fromLatin1(second) << QString::fromUtf8(english)
                                << QString::fromUtf8(german);
        };
        // 1 / 1.1415 is 0.876040297, which to six significant digits is 0.876040; the trailing
        // zero is then dropped.
        row("the euro and a central bank rate", Us, "EUR", "USD",
            "1 EUR = 1.1415 USD\n1 USD = 0.87604 EUR\n"
            "EUR: the euro, the base of every rate\n"
            "USD: the European Central Bank's daily reference rate of 7/6/2026",
            "1 EUR = 1.1415 USD\n1 USD = 0.87604 EUR\n"
            "EUR: der Euro, die Basis aller Kurse\n"
            "USD: Referenzkurs der Europäischen Zentralbank vom 7/6/2026");
        // The same pair as above with only the locale changed: separators and date order follow
        // it, the words do not.
        row("the user's regional settings", Germany, "EUR", "USD",
            "1 EUR = 1,1415 USD\n1 USD = 0,87604 EUR\n"
            "EUR: the euro, the base of every rate\n"
            "USD: the European Central Bank's daily reference rate of 06.07.2026",
            "1 EUR = 1,1415 USD\n1 USD = 0,87604 EUR\n"
            "EUR: der Euro, die Basis aller Kurse\n"
            "USD: Referenzkurs der Europäischen Zentralbank vom 06.07.2026");
        // Leading zeros do not count towards the six digits: 1 / 1623.71 gives 0.000615874. The
        // other direction has its thousands grouped.
        row("a UN rate crossed through the dollar", Us, "EUR", "ARS",
            "1 EUR = 1,623.71 ARS\n1 ARS = 0.000615874 EUR\n"
            "EUR: the euro, the base of every rate\n"
            "ARS: the UN's monthly operational rate of 11/1/2026, crossed through the US dollar",
            "1 EUR = 1,623.71 ARS\n1 ARS = 0.000615874 EUR\n"
            "EUR: der Euro, die Basis aller Kurse\n"
            "ARS: monatlicher Kurs der Vereinten Nationen vom 11/1/2026, über den US-Dollar "
            "umgerechnet");
        // The origin line names no day, although the converter holds one for this line, and
        // repeats the parity instead.
        row("a parity fixed by law", Us, "EUR", "XOF",
            "1 EUR = 655.957 XOF\n1 XOF = 0.00152449 EUR\n"
            "EUR: the euro, the base of every rate\n"
            "XOF: parity fixed by law, 655.957 XOF per euro",
            "1 EUR = 655.957 XOF\n1 XOF = 0.00152449 EUR\n"
            "EUR: der Euro, die Basis aller Kurse\n"
            "XOF: gesetzlich festgelegte Parität, 655.957 XOF je Euro");
        // With the euro on the second side the origin lines swap as well: they follow the order of
        // the pair. The parity inside the sentence takes the locale's separator too.
        row("a parity in the user's separators", Germany, "XOF", "EUR",
            "1 XOF = 0,00152449 EUR\n1 EUR = 655,957 XOF\n"
            "XOF: parity fixed by law, 655,957 XOF per euro\n"
            "EUR: the euro, the base of every rate",
            "1 XOF = 0,00152449 EUR\n1 EUR = 655,957 XOF\n"
            "XOF: gesetzlich festgelegte Parität, 655,957 XOF je Euro\n"
            "EUR: der Euro, die Basis aller Kurse");
        // Neither side is the euro, so the rate is a quotient, 183.06 / 1.1415 = 160.368, and an
        // extra sentence says so. Rows with the euro on one side must not have that sentence.
        row("two central bank rates crossed through the euro", Us, "USD", "JPY",
            "1 USD = 160.368 JPY\n1 JPY = 0.00623566 USD\n"
            "Worked out from both currencies' rates against the euro.\n"
            "USD: the European Central Bank's daily reference rate of 7/6/2026\n"
            "JPY: the European Central Bank's daily reference rate of 7/6/2026",
            "1 USD = 160.368 JPY\n1 JPY = 0.00623566 USD\n"
            "Aus den Kursen beider Währungen zum Euro berechnet.\n"
            "USD: Referenzkurs der Europäischen Zentralbank vom 7/6/2026\n"
            "JPY: Referenzkurs der Europäischen Zentralbank vom 7/6/2026");
        // 1.1415 / 1623.71 is 0.000703020 to six digits, shown without its last zero; the other
        // way, 1422.435 rounds to 1,422.44. Each side keeps its own source and date.
        row("a UN currency and a central bank one", Us, "ARS", "USD",
            "1 ARS = 0.00070302 USD\n1 USD = 1,422.44 ARS\n"
            "Worked out from both currencies' rates against the euro.\n"
            "ARS: the UN's monthly operational rate of 11/1/2026, crossed through the US dollar\n"
            "USD: the European Central Bank's daily reference rate of 7/6/2026",
            "1 ARS = 0.00070302 USD\n1 USD = 1,422.44 ARS\n"
            "Aus den Kursen beider Währungen zum Euro berechnet.\n"
            "ARS: monatlicher Kurs der Vereinten Nationen vom 11/1/2026, über den US-Dollar "
            "umgerechnet\n"
            "USD: Referenzkurs der Europäischen Zentralbank vom 7/6/2026");
        // 1 / 19256.3 is about 5.19e-5, small enough for the usual general number format to switch
        // to an exponent. The text must spell out the zeros instead.
        row("digit groups, no exponent", Us, "EUR", "IDR",
            "1 EUR = 19,256.3 IDR\n1 IDR = 0.0000519311 EUR\n"
            "EUR: the euro, the base of every rate\n"
            "IDR: the European Central Bank's daily reference rate of 7/6/2026",
            "1 EUR = 19,256.3 IDR\n1 IDR = 0.0000519311 EUR\n"
            "EUR: der Euro, die Basis aller Kurse\n"
            "IDR: Referenzkurs der Europäischen Zentralbank vom 7/6/2026");
        // The origin is given once, not once per side, and the sentence about crossing through the
        // euro is absent although neither side is the euro.
        row("one currency on both sides", Us, "USD", "USD",
            "1 USD = 1 USD\n1 USD = 1 USD\n"
            "USD: the European Central Bank's daily reference rate of 7/6/2026",
            "1 USD = 1 USD\n1 USD = 1 USD\n"
            "USD: Referenzkurs der Europäischen Zentralbank vom 7/6/2026");
    }
    void pairLines()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // The lambda lets the chosen converter be const for the rest of the test. The pointers
        // from qPrintable live until the end of the full expression, which covers both LineOf
        // calls.
        const TConverter pair = [&] {
            TConverter converter = MergedConverter();
            converter.Choose(LineOf(converter, qPrintable(first)),
                             LineOf(converter, qPrintable(second)));
            return converter;
        }();
        // Catches a code that is not in the converter here, rather than as a puzzling difference
        // between long texts further down.
        QVERIFY(pair.First() >= 0 && pair.Second() >= 0);
        TRateDetails details(locale);
        QVERIFY(details.SetFileDate(FileDate()));
        QVERIFY(details.SetPair(pair));
        // Comparing the whole joined text also fixes the order and number of lines, so an extra or
        // a missing line fails the test as well as a wrong word.
        QCOMPARE(details.Lines().join(QLatin1Char('\n')),
                 (German ? german : english) + QLatin1Char('\n') + NotChecked());
    }

    // A side without a currency, or a line whose value is no number, shows
    // no rate and nothing about it, and the window says so without a
    // crash.
    void missingRates()
    {
        TRateDetails details(Us);
        details.SetFileDate(FileDate());
        // A fresh object already shows no pair, so setting an empty one changes nothing and must
        // return false. The file date alone adds no line.
        QVERIFY(!details.SetPair({}, {}));
        QCOMPARE(details.Lines().join(QLatin1Char('\n')), NotChecked());

        // Nothing is chosen here, so the test relies on the converter's initial choice having USD
        // as its second side, which the check of SecondOrigin confirms.
        TConverter converter(Edition().OwnSeparator);
        converter.SetRates(TRateList{Edition().EuroLine, QStringLiteral("USD=abc")});
        // There is a change to report even without a rate, since the origin line for USD appears.
        QVERIFY(details.SetPair(converter));
        // Both directions must be empty: a value that cannot be read gives no rate, and so no
        // reciprocal either.
        QCOMPARE(details.Forward(), QString());
        QCOMPARE(details.Backward(), QString());
        QVERIFY(details.SecondOrigin().startsWith(QLatin1String("USD: ")));

        // Without a rate file date the central bank's line names no day.
        QVERIFY(details.SetFileDate(0));
        QCOMPARE(details.SecondOrigin(),
                 German ? QStringLiteral("USD: Referenzkurs der Europäischen Zentralbank")
                        : QStringLiteral("USD: the European Central Bank's daily reference rate"));
    }

    // The setters say when a text changed, so that the window draws anew
    // only then: every keystroke in the main window sets the same pair again.
    void changes()
    {
        // Each setter is called twice with the same value: the first call must return true, the
        // repeat false.
        TConverter converter = MergedConverter();
        TRateDetails details(Us);
        QVERIFY(details.SetPair(converter));
        QVERIFY(!details.SetPair(converter));
        converter.Choose(0, LineOf(converter, "ARS"));
        QVERIFY(details.SetPair(converter));
        // Neither the euro nor ARS is dated by the rate file, yet a new file date still has to be
        // reported as a change.
        QVERIFY(details.SetFileDate(FileDate()));
        QVERIFY(!details.SetFileDate(FileDate()));
        const TSourceCheck check{TRateSource::World, {}, TCheckResult::TimedOut, 0, {}, {}};
        QVERIFY(details.SetCheck(check));
        QVERIFY(!details.SetCheck(check));
        // Clearing puts the source back to not checked, which is a change the first time only.
        QVERIFY(details.ClearCheck(TRateSource::World));
        QVERIFY(!details.ClearCheck(TRateSource::World));
    }

    // Six significant digits, the locale's separators, never an exponent.
    void rateFormat_data()
    {
        // The function takes a bare double, so these rows cover rounding and unusable values
        // without a converter.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zeros go") << 1.5 << Us << QStringLiteral("1.5");
        QTest::newRow("rounded to six digits") << 0.876040297 << Us << QStringLiteral("0.87604");
        QTest::newRow("a whole number") << 2.0 << Us << QStringLiteral("2");
        // The seventh digit is rounded away and filled with a zero, 1234567.89 becoming 1,234,570.
        // That zero has to stay: only zeros after the decimal separator may be dropped.
        QTest::newRow("grouped, rounded into the integer part")
            << 1234567.89 << Us << QStringLiteral("1,234,570");
        // Rounding to six digits carries into a new place, so the result has one more integer
        // digit than the input and needs a second group separator.
        QTest::newRow("rounding up a digit") << 999999.7 << Us << QStringLiteral("1,000,000");
        // Six digits give 0.0000380000, and dropping the trailing zeros leaves 0.000038.
        QTest::newRow("small, no exponent") << 0.0000380000001 << Us << QStringLiteral("0.000038");
        QTest::newRow("German separators") << 19256.31 << Germany << QStringLiteral("19.256,3");
        // Zero, not-a-number and infinity are no rates and give an empty text, which is what
        // Forward() and Backward() show for a value that cannot be read. A null QString compares
        // equal to an empty one.
        QTest::newRow("no rate") << 0.0 << Us << QString();
        QTest::newRow("not a number") << std::nan("") << Us << QString();
        QTest::newRow("infinite") << HUGE_VAL << Us << QString();
    }
    void rateFormat()
    {
        QFETCH(double, rate);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(FormatDetailsRate(rate, locale), text);
    }

    // Each way a source's last check can end, in plain words, with the time
    // it ended in the user's formats.
    void checkLines_data()
    {
        QTest::addColumn<QLocale>("locale");
        // A column of the program's own type needs the Q_DECLARE_METATYPE at the top of the file.
        QTest::addColumn<TSourceCheck>("check");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");

        // The expected texts show this same hour, 5:30:02, so the rows hold only where the time is
        // shown in UTC. In the US format 1/4/2027 is 4 January.
        const TInstant when(std::chrono::milliseconds(
            QDateTime(QDate(2027, 1, 4), QTime(5, 30, 2), Qt::UTC).toMSecsSinceEpoch()));
        // The check is filled by position: source, time, result, status, reason, day. Reordering
        // the struct's fields means reordering them here and in the other tests that build one.
        const auto row =
            [when](const char *name, const QLocale &locale, TRateSource source, TCheckResult result,
                   int status, const char *reason, QDate day, const char *english,
                   const char *german) {
                QTest::newRow(name)
                    << locale
                    << TSourceCheck{source, when, result, status, QString::fromUtf8(reason), day}
                    << QString::fromUtf8(english) << QString::fromUtf8(german);
            };
        const QDate today(2027, 1, 4);
        row("a newer table", Us, TRateSource::CentralBank, TCheckResult::Newer, 0, "", today,
            "European Central Bank, daily rates: checked on 1/4/2027 at 5:30:02 AM, a newer "
            "table of 1/4/2027 came and was kept",
            "Europäische Zentralbank, Tageskurse: geprüft am 1/4/2027 um 5:30:02 AM, eine neuere "
            "Tabelle vom 1/4/2027 kam und wurde übernommen");
        row("in the user's formats", Germany, TRateSource::CentralBank, TCheckResult::Newer, 0, "",
            today,
            "European Central Bank, daily rates: checked on 04.01.2027 at 05:30:02, a newer "
            "table of 04.01.2027 came and was kept",
            "Europäische Zentralbank, Tageskurse: geprüft am 04.01.2027 um 05:30:02, eine neuere "
            "Tabelle vom 04.01.2027 kam und wurde übernommen");
        // An invalid date means the table's day is not known, and the whole "of ..." part goes,
        // not just the date.
        row("a newer table of no known day", Us, TRateSource::World, TCheckResult::Newer, 0, "",
            QDate(),
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, a newer table came "
            "and was kept",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, eine neuere "
            "Tabelle kam und wurde übernommen");
        row("nothing newer", Us, TRateSource::World, TCheckResult::Current, 0, "", QDate(),
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, nothing newer",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, nichts Neueres");
        // The day of the check and the day of the table differ here, so the row also shows that
        // each lands in its own place.
        row("nothing newer than a known day", Us, TRateSource::World, TCheckResult::Current, 0, "",
            November,
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, nothing newer than "
            "the table of 11/1/2026",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, nichts Neueres "
            "als die Tabelle vom 11/1/2026");
        row("no connection", Us, TRateSource::History, TCheckResult::NoConnection, 0, "", QDate(),
            "European Central Bank, history: checked on 1/4/2027 at 5:30:02 AM, could not connect",
            "Europäische Zentralbank, Kursverlauf: geprüft am 1/4/2027 um 5:30:02 AM, keine "
            "Verbindung möglich");
        row("timed out", Us, TRateSource::CentralBank, TCheckResult::TimedOut, 0, "", QDate(),
            "European Central Bank, daily rates: checked on 1/4/2027 at 5:30:02 AM, timed out",
            "Europäische Zentralbank, Tageskurse: geprüft am 1/4/2027 um 5:30:02 AM, "
            "Zeitüberschreitung");
        // The status number appears in the text only for this result; the other rows pass 0, which
        // must not show.
        row("an error status", Us, TRateSource::CentralBank, TCheckResult::HttpStatus, 503, "",
            QDate(),
            "European Central Bank, daily rates: checked on 1/4/2027 at 5:30:02 AM, the server "
            "answered 503",
            "Europäische Zentralbank, Tageskurse: geprüft am 1/4/2027 um 5:30:02 AM, der Server "
            "antwortete mit 503");
        // The reason is put in brackets as it was given. It is not translated, so the German line
        // holds it in English.
        row("a refused body and its reason", Us, TRateSource::World, TCheckResult::Refused, 0,
            "the newest rate is older than 75 days", QDate(),
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, the answer was "
            "refused (the newest rate is older than 75 days)",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, die Antwort "
            "wurde abgelehnt (the newest rate is older than 75 days)");
        // Spaces at both ends go, and the line break with the spaces after it becomes a single
        // space. Otherwise one check could spread over several lines of the window.
        row("a reason on several lines reads as one", Us, TRateSource::World, TCheckResult::Refused,
            0, "  no dataset\r\n  root ", QDate(),
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, the answer was "
            "refused (no dataset root)",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, die Antwort "
            "wurde abgelehnt (no dataset root)");
        // A reason of nothing but spaces counts as none, so the line must end without a pair of
        // empty brackets.
        row("a refused body without a reason", Us, TRateSource::CentralBank, TCheckResult::Refused,
            0, " ", QDate(),
            "European Central Bank, daily rates: checked on 1/4/2027 at 5:30:02 AM, the answer "
            "was refused",
            "Europäische Zentralbank, Tageskurse: geprüft am 1/4/2027 um 5:30:02 AM, die Antwort "
            "wurde abgelehnt");
        row("could not be kept", Us, TRateSource::History, TCheckResult::NotKept, 0, "", QDate(),
            "European Central Bank, history: checked on 1/4/2027 at 5:30:02 AM, the new table "
            "could not be kept",
            "Europäische Zentralbank, Kursverlauf: geprüft am 1/4/2027 um 5:30:02 AM, die neue "
            "Tabelle konnte nicht gespeichert werden");
        // One wording covers both causes, as the result does not tell them apart.
        row("not asked", Us, TRateSource::World, TCheckResult::Skipped, 0, "", QDate(),
            "UN Treasury, monthly rates: checked on 1/4/2027 at 5:30:02 AM, not asked: no "
            "address is set, or the file's place cannot be written",
            "UN-Finanzabteilung, Monatskurse: geprüft am 1/4/2027 um 5:30:02 AM, nicht "
            "abgefragt: keine Adresse festgelegt, oder der Ablageort ist nicht beschreibbar");
    }
    void checkLines()
    {
        QFETCH(QLocale, locale);
        QFETCH(TSourceCheck, check);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // A new object for each row, so that no check from an earlier row remains and the two
        // other sources can be expected to be unchecked.
        TRateDetails details(locale);
        QVERIFY(details.SetCheck(check));
        QCOMPARE(details.CheckLine(check.Source), German ? german : english);
        // The other sources are still unchecked.
        for (TRateSource other :
             {TRateSource::CentralBank, TRateSource::World, TRateSource::History})
            if (other != check.Source)
                QVERIFY(details.CheckLine(other).endsWith(Edition().DetailsNotChecked));
    }

    // A reason as long as a page is cut to a line's length.
    void longReasonIsCut()
    {
        TRateDetails details(Us);
        details.SetCheck({TRateSource::World,
                          {},
                          TCheckResult::Refused,
                          0,
                          QString(2000, QLatin1Char('x')),
                          {}});
        const QString line = details.CheckLine(TRateSource::World);
        // The limit is for the whole line, with the source, the time and the wording around the
        // reason, against a reason of 2000 characters.
        QVERIFY2(line.size() < 400, qPrintable(line));
        // The ellipsis stands before the closing bracket, so the reason itself has to be cut
        // before it is put into the sentence; cutting the finished line would lose the bracket.
        QVERIFY(line.endsWith(QStringLiteral("…)")));
    }

    // Both editions word every line: no text of the block is left empty or
    // the same in both, but for the pair's rate whose pattern is shared.
    void bothEditionsWordTheWindow()
    {
        // Reads both editions directly, whichever one the program was linked as, so each run
        // checks the two against each other.
        const TEditionTexts &en = EnglishEdition();
        const TEditionTexts &de = GermanEdition();
        QCOMPARE(en.DetailsCaption, QStringLiteral("Rate details"));
        QCOMPARE(de.DetailsCaption, QStringLiteral("Kursdetails"));
        QCOMPARE(en.DetailsCheckNow, QStringLiteral("Check now"));
        QCOMPARE(de.DetailsCheckNow, QStringLiteral("Jetzt prüfen"));
        // The list is kept by hand: a text missing from it is not checked by the loop below.
        const QList<std::pair<QString, QString>> pairs{
            {en.DetailsEuroOrigin, de.DetailsEuroOrigin},
            {en.DetailsCentralBankOrigin, de.DetailsCentralBankOrigin},
            {en.DetailsWorldOrigin, de.DetailsWorldOrigin},
            {en.DetailsParityOrigin, de.DetailsParityOrigin},
            {en.DetailsNotChecked, de.DetailsNotChecked},
            {en.DetailsRange, de.DetailsRange},
            {en.DetailsRangeMonth, de.DetailsRangeMonth},
            {en.DetailsRangeQuarter, de.DetailsRangeQuarter},
            {en.DetailsRangeYear, de.DetailsRangeYear},
            {en.DetailsRangeAll, de.DetailsRangeAll},
            {en.DetailsWholeHistory, de.DetailsWholeHistory},
            {en.DetailsCancel, de.DetailsCancel},
            {en.DetailsChecking, de.DetailsChecking},
            {en.UpdateLabel.Description, de.UpdateLabel.Description},
            {en.DetailsCheckButton.Description, de.DetailsCheckButton.Description},
            {en.DetailsRangeChooser.Name, de.DetailsRangeChooser.Name},
            {en.DetailsWholeButton.Description, de.DetailsWholeButton.Description},
            {en.DetailsProgress.Name, de.DetailsProgress.Name},
            {en.DetailsCancelButton.Description, de.DetailsCancelButton.Description},
            {en.DetailsChart.Name, de.DetailsChart.Name},
        };
        for (const auto &[english, german] : pairs) {
            // Emptiness is tested before the comparison, as two empty texts would also be equal
            // and the failure message, which prints the text, would say nothing.
            QVERIFY(!english.isEmpty());
            QVERIFY(!german.isEmpty());
            QVERIFY2(english != german, qPrintable(english));
        }
    }
};

// Provides main with the application object and runs the slots. The moc output has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRateDetails)
#include "test_ratedetails.moc"
