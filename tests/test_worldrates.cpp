/*
 * Checks how a UN rates body becomes a table, how that table is written to and read back from its
 * kept text form, when a new fetch falls due, and how the table joins the edition's rate list.
 * Bodies come from a stored copy or are put together by small helpers, go through the reader, and
 * the merged result is examined by rate, by amount to the cent and by origin. The tests share no
 * changing state, so each one builds its own tables. Days and instants are fixed in the code, so
 * no result depends on the day of the run.
 */
#include "TestConfig.h"
#include "TestSupport.h"

#include "core/Edition.h"
#include "core/U_WorldRates.h"
#include "data/U_Data.h"

#include <QFile>
#include <QtTest>

#include <cmath>

// The UN's operational rates: reading a body, the due rule, and the merge
// into the rate table, in the edition the test runs as.
class TestWorldRates : public QObject
{
    Q_OBJECT

private slots:
    void realCopyReads();
    void keptFormOfTheStarterTable();
    // Qt Test calls a slot ending in _data before its namesake and runs the namesake once for each
    // row, so the two names must stay in step.
    void keptFormRefusesOtherText_data();
    void keptFormRefusesOtherText();
    void saneBodies_data();
    void saneBodies();
    void hostileBodies_data();
    void hostileBodies();
    void due_data();
    void due();
    void crossRates_data();
    void crossRates();
    void withoutTheTablesDollar();
    void parityOverTheRateFile();
    void midMonthRevision();
    void partialBodyOverTheKeptTable();
    void newCodesTakeTheUnName();
    void labelNote_data();
    void labelNote();
    void namesArePlainText_data();
    void namesArePlainText();
    void markupInANameIsItsText_data();
    void markupInANameIsItsText();
    void rateFileCodesInAnyCase_data();
    void rateFileCodesInAnyCase();
};

namespace {

// The day Entry writes by default and most tests pass as today, which makes such a body zero days
// old.
const QDate November{2026, 11, 1};

QByteArray ReadData(const QString &name)
{
    QFile file(QStringLiteral(VALLUMO_TEST_DATA "/") + name);
    // Ends the whole run, because QVERIFY returns without a value and cannot be used in a function
    // that returns bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    // Read without the Text flag, so the CRLF line ends stay as stored and byte-for-byte
    // comparisons hold.
    return file.readAll();
}

QByteArray RealCopy()
{
    return ReadData(QStringLiteral("un-operational-rates-2026-11.xml"));
}

// A body of the real copy's shape with the given entries.
QByteArray Body(const QList<QByteArray> &entries)
{
    // The body has no XML declaration, and nothing follows the closing tag, so chopping bytes off
    // the end cuts straight into that tag.
    QByteArray body = "<UN_OPERATIONAL_RATES_DATASET>\r\n";
    for (const QByteArray &entry : entries)
        body += entry;
    return body + "</UN_OPERATIONAL_RATES_DATASET>";
}

// Code, rate and date go in as raw text without any check, so a test can pass a malformed value
// and leave the rest of the entry sound.
QByteArray Entry(const char *code, const char *rate, const char *date = "01 Nov 2026")
{
    // The leading QByteArray turns the plus signs into concatenation; between two const char
    // pointers they would not compile.
    return QByteArray("\t<UN_OPERATIONAL_RATES>\r\n\t\t<name>Some Money</name>\r\n"
                      "\t\t<f_curr_code>")
           + code + "</f_curr_code>\r\n\t\t<eff_date>" + date + "</eff_date>\r\n\t\t<rate>" + rate
           + "</rate>\r\n\t</UN_OPERATIONAL_RATES>\r\n";
}

// An entry of ZWG at 26.8 whose name element holds the markup given.
QByteArray NamedEntry(const QByteArray &name)
{
    // Relies on Entry writing "Some Money" exactly once. The replacement is not escaped, so markup
    // in it stays markup.
    return QByteArray(Entry("ZWG", "26.8")).replace("Some Money", name);
}

// The name as XML text: every character but printable ASCII a character
// reference; empty when XML cannot carry it (a C0 control but a tab or a
// line break).
QByteArray XmlText(const QString &name)
{
    QByteArray text;
    // Works on UTF-16 units, one reference for each, so it expects names without characters beyond
    // U+FFFF.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return QByteArray();
        // A tab, CR or LF goes out as a reference too, since an XML parser turns a literal CR into
        // LF before anyone sees it. U+202E, for example, becomes &#x202e; in the body.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'<' && c != u'&')
            text += char(c.unicode());
        else
            text += "&#x" + QByteArray::number(c.unicode(), 16) + ';';
    }
    return text;
}

// The edition supplies the euro line and both decimal separators, so the same file bytes give a
// list that suits whichever edition runs. The euro entry is not in the file: three file lines make
// four entries.
TRateList EditionRates(const QByteArray &fileContents)
{
    const TEditionTexts &edition = Edition();
    return MakeRateList(fileContents, edition.EuroLine, edition.ForeignSeparator,
                        edition.OwnSeparator);
}

TRateList StarterRates()
{
    return EditionRates(ReadData(QStringLiteral("rates-2026-07-06.dat")));
}

// The listed rate per euro, unrounded, for checks where rounding to cents would hide a difference.
double Rate(const TMergedRates &merged, const char *code)
{
    return GetRate(merged.Rates, QString::fromLatin1(code), Edition().OwnSeparator);
}

// 1 EUR in the code, as the second field shows it: to the cent.
double Cents(const TMergedRates &merged, const char *code)
{
    const double amount =
        ConvertAmount(merged.Rates, u"EUR", QString::fromLatin1(code), 1, Edition().OwnSeparator);
    // 1539 pesos per dollar times 1.1415 dollars per euro is 1756.7685, which becomes 1756.77.
    return std::round(amount * 100) / 100;
}

// Where the merged line of the code, in any case, came from (the rate file:
// no source).
TRateOrigin OriginOf(const TMergedRates &merged, QStringView code)
{
    // Origins are addressed by the position of the line in merged.Rates, so the two must stay in
    // step. The first matching line wins.
    for (qsizetype i = 0; i < merged.Rates.size(); ++i)
        if (LineName(merged.Rates.at(i)).compare(code, Qt::CaseInsensitive) == 0)
            return merged.Origins.At(i);
    // A code without any line gives the same empty origin as a line of the rate file, so a caller
    // that must tell them apart has to check for the line itself.
    return {};
}

} // namespace

void TestWorldRates::realCopyReads()
{
    QString fault;
    const std::optional<TWorldTable> table = ReadWorldRates(RealCopy(), November, &fault);
    // Returns on failure, so the dereferences below run only with a table, and the reader's reason
    // appears in the log.
    QVERIFY2(table, qPrintable(fault));
    // QCOMPARE wants the same type on both sides, hence the size_t.
    QCOMPARE(table->Rates.size(), size_t(151));
    QCOMPARE(table->Newest, November);
    QVERIFY(table->Find(u"ARS"));
    // Rates are held as the text of the body, not as numbers, so no digits are lost between
    // reading and keeping. They count units per US dollar, which is why USD is 1.
    QCOMPARE(table->Find(u"ARS")->Rate, QStringLiteral("1539"));
    QCOMPARE(table->Find(u"EUR")->Rate, QStringLiteral("0.898"));
    QCOMPARE(table->Find(u"USD")->Rate, QStringLiteral("1"));
    QCOMPARE(table->Find(u"ZWG")->Name, QStringLiteral("Zimbabwe Gold"));
    // Find answers a code the table lacks with a null pointer, so callers must test the result
    // before using it.
    QVERIFY(!table->Find(u"TWD"));
}

void TestWorldRates::keptFormOfTheStarterTable()
{
    // The starter table is the kept form of the real copy.
    const std::optional<QByteArray> kept = WorldRatesContents(RealCopy(), November);
    QVERIFY(kept);
    // Compared byte for byte: a change to the kept format, or to the stored copy, needs a new
    // starter table as well.
    QCOMPARE(*kept, ReadWholeFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES)));
    const std::optional<TWorldTable> back = ReadWorldTableText(*kept);
    QVERIFY(back);
    const std::optional<TWorldTable> read = ReadWorldRates(RealCopy(), November);
    // The sizes are compared first because the loop indexes both tables by the length of one.
    QCOMPARE(back->Rates.size(), read->Rates.size());
    // Comparing by position works because both tables hold their codes in the same order.
    for (size_t i = 0; i < read->Rates.size(); ++i) {
        QCOMPARE(back->Rates[i].Code, read->Rates[i].Code);
        QCOMPARE(back->Rates[i].Rate, read->Rates[i].Rate);
        QCOMPARE(back->Rates[i].Effective, read->Rates[i].Effective);
        QCOMPARE(back->Rates[i].Name, read->Rates[i].Name);
    }
    QCOMPARE(back->Newest, November);
    QCOMPARE(ReadWorldRatesFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES)).Rates.size(),
             size_t(151));
}

// A kept line is code, rate, ISO date and name, parted by tabs and ended by CRLF. Apart from the
// empty text and the XML, each row breaks one rule of that form.
void TestWorldRates::keptFormRefusesOtherText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("the XML itself") << RealCopy();
    QTest::newRow("three fields") << QByteArray("ARS\t1539\t2026-11-01\r\n");
    QTest::newRow("small letters") << QByteArray("ars\t1539\t2026-11-01\tPeso\r\n");
    QTest::newRow("rate 0") << QByteArray("ARS\t0\t2026-11-01\tPeso\r\n");
    // The date has the right shape, but February has no 30th day, so the calendar is checked and
    // not just the pattern.
    QTest::newRow("no date") << QByteArray("ARS\t1539\t2026-02-30\tPeso\r\n");
    // Both lines are sound by themselves; only their order is wrong. Codes must rise from line to
    // line, and one breach refuses the whole text, not just a line.
    QTest::newRow("out of order") << QByteArray(
        "NGN\t1346\t2026-11-01\tNaira\r\nARS\t1539\t2026-11-01\tPeso\r\n");
    QTest::newRow("a code twice") << QByteArray(
        "ARS\t1539\t2026-11-01\tPeso\r\nARS\t1540\t2026-11-01\tPeso\r\n");
}

void TestWorldRates::keptFormRefusesOtherText()
{
    QFETCH(QByteArray, text);
    QVERIFY(!ReadWorldTableText(text));
}

void TestWorldRates::saneBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("rateOfAbc");

    QTest::newRow("one entry") << Body({Entry("ABC", "2.5")}) << November << "2.5";
    // One day ahead is still accepted; the row "two days ahead" in hostileBodies_data holds the
    // other side of this limit.
    QTest::newRow("effective tomorrow")
        << Body({Entry("ABC", "2.5", "02 Nov 2026")}) << November << "2.5";
    // 1 November plus 75 days is 15 January 2027, the last day on which this body counts as
    // current. One day more is refused in hostileBodies_data.
    QTest::newRow("newest 75 days old")
        << Body({Entry("ABC", "2.5")}) << November.addDays(75) << "2.5";
    // 2.5 and 2.50 are the same number, so the repeated code is no contradiction, and the first
    // spelling is the one kept.
    QTest::newRow("a code once per country, one rate")
        << Body({Entry("ABC", "2.5"), Entry("XYZ", "1"), Entry("ABC", "2.50")}) << November
        << "2.5";
    // "0." and 18 digits make 20 characters, the longest rate taken; the text must come back with
    // every digit.
    QTest::newRow("twenty characters")
        << Body({Entry("ABC", "0.123456789012345678")}) << November << "0.123456789012345678";
    QTest::newRow("blanks around the fields")
        << Body({QByteArray(Entry("ABC", "2.5")).replace("<rate>", "<rate> ")}) << November
        << "2.5";
    // This entry also has no name element, so a name is not required for a rate to be taken.
    QTest::newRow("fields in another order, one unknown")
        << Body({"<UN_OPERATIONAL_RATES><rate>2.5</rate><extra>x</extra>"
                 "<eff_date>01 Nov 2026</eff_date><f_curr_code>ABC</f_curr_code>"
                 "</UN_OPERATIONAL_RATES>"})
        << November << "2.5";
    QTest::newRow("with a declaration")
        << "<?xml version=\"1.0\"?>" + Body({Entry("ABC", "2.5")}) << November << "2.5";
}

void TestWorldRates::saneBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QDate, today);
    QFETCH(QString, rateOfAbc);
    QString fault;
    const std::optional<TWorldTable> table = ReadWorldRates(body, today, &fault);
    QVERIFY2(table, qPrintable(fault));
    QVERIFY(table->Find(u"ABC"));
    // Compared as text, so a stray blank or a reformatted number would fail here.
    QCOMPARE(table->Find(u"ABC")->Rate, rateOfAbc);
}

void TestWorldRates::hostileBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QDate>("today");

    // An entry the reader accepts, so a body built from it fails for the one thing its row
    // changes.
    const QByteArray good = Entry("ABC", "2.5");
    QTest::newRow("empty") << QByteArray() << November;
    QTest::newRow("no entry") << Body({}) << November;
    // The pattern has no brackets, so the start and end tags change together and the body stays
    // well formed. The entry tags are shorter and do not match.
    QTest::newRow("another root")
        << QByteArray(Body({good})).replace("UN_OPERATIONAL_RATES_DATASET", "RATES") << November;
    // Only the start tag matches with its bracket. A default namespace covers the elements inside
    // as well, although their tags look unchanged.
    QTest::newRow("the root in a namespace")
        << QByteArray(Body({good}))
               .replace("<UN_OPERATIONAL_RATES_DATASET>",
                        "<UN_OPERATIONAL_RATES_DATASET xmlns='urn:x'>")
        << November;
    QTest::newRow("an HTML error page")
        << QByteArray("<html><body>Not found</body></html>") << November;
    // The root's end tag is 31 characters long, so 20 fewer leave both entries complete and the
    // root open. Complete entries alone do not make a body acceptable.
    QTest::newRow("cut off after an entry") << Body({good, good}).chopped(20) << November;
    QTest::newRow("cut off in the root's end tag") << Body({good}).chopped(3) << November;
    QTest::newRow("code in small letters") << Body({Entry("abc", "2.5")}) << November;
    QTest::newRow("code of four letters") << Body({Entry("ABCD", "2.5")}) << November;
    QTest::newRow("no code") << Body(
        {QByteArray(good).replace("<f_curr_code>ABC</f_curr_code>", "")})
                             << November;
    QTest::newRow("rate 0") << Body({Entry("ABC", "0")}) << November;
    QTest::newRow("negative rate") << Body({Entry("ABC", "-2.5")}) << November;
    QTest::newRow("rate with an exponent") << Body({Entry("ABC", "2.5E3")}) << November;
    QTest::newRow("rate with a comma") << Body({Entry("ABC", "2,5")}) << November;
    // One digit more than the twenty characters saneBodies_data accepts.
    QTest::newRow("rate of 21 characters")
        << Body({Entry("ABC", "0.1234567890123456789")}) << November;
    QTest::newRow("no rate") << Body({QByteArray(good).replace("<rate>2.5</rate>", "")})
                             << November;
    QTest::newRow("no date") << Body({Entry("ABC", "2.5", "")}) << November;
    QTest::newRow("31 November") << Body({Entry("ABC", "2.5", "31 Nov 2026")}) << November;
    QTest::newRow("ISO date") << Body({Entry("ABC", "2.5", "2026-11-01")}) << November;
    QTest::newRow("German month") << Body({Entry("ABC", "2.5", "01 Dez 2026")}) << November;
    QTest::newRow("two days ahead") << Body({Entry("ABC", "2.5", "03 Nov 2026")}) << November;
    QTest::newRow("newest 76 days old") << Body({good}) << November.addDays(76);
    // With equal days nothing says which rate is the later one, so the body is refused. With
    // different days the later one wins, as midMonthRevision shows.
    QTest::newRow("one code, two rates on one day")
        << Body({Entry("ABC", "2.5"), Entry("ABC", "2.6")}) << November;
    // Expanded, the entity would give the valid rate 2.5, so the refusal cannot come from the
    // rate's value.
    QTest::newRow("document type declaration")
        << "<!DOCTYPE x [<!ENTITY e \"2.5\">]>"
               + QByteArray(Body({good})).replace("<rate>2.5</rate>", "<rate>&e;</rate>")
        << November;
    // The padding is white space inside the root, so the body is well formed and breaks only the
    // size limit, which its tags and entry push it past.
    QTest::newRow("larger than the cap")
        << Body({good, QByteArray(WorldRates::MaxSize, ' ')}) << November;
}

void TestWorldRates::hostileBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QDate, today);
    QString fault;
    QVERIFY(!ReadWorldRates(body, today, &fault));
    // A refusal must also say why, because callers show or log this text in place of a table.
    QVERIFY(!fault.isEmpty());
}

void TestWorldRates::due_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<double>("fileAge"); // days before now
    QTest::addColumn<QDate>("newest");
    QTest::addColumn<bool>("due");

    // The test's clock stands at 20 December 2026, so December is the current month and November
    // the last one.
    const QDate december{2026, 12, 1};
    QTest::newRow("no file") << false << 0.0 << QDate() << true;
    // This row and the next differ only in the file's age: with last month's rates, nine hours is
    // old enough for another fetch and seven is not.
    QTest::newRow("nine hours old, last month's rates") << true << 9.0 / 24 << November << true;
    QTest::newRow("seven hours old, last month's rates") << true << 7.0 / 24 << November << false;
    // Once the table holds a rate of the current month, the file's age no longer matters.
    QTest::newRow("a week old, this month's rates") << true << 7.0 << december << false;
    QTest::newRow("a week old, a mid-month revision")
        << true << 7.0 << december.addDays(14) << false;
    // An invalid date stands for a kept file that gave no usable table; it is due however the file
    // is dated.
    QTest::newRow("a week old, not sane") << true << 7.0 << QDate() << true;
    // A file time in the future does not count as fresh, or a wrong clock could put off the next
    // fetch until that time had passed.
    QTest::newRow("dated two days ahead, last month's rates") << true << -2.0 << November << true;
    QTest::newRow("dated two days ahead, this month's rates") << true << -2.0 << december << false;
}

void TestWorldRates::due()
{
    QFETCH(bool, kept);
    QFETCH(double, fileAge);
    QFETCH(QDate, newest);
    QFETCH(bool, due);
    const QDateTime noon(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC);
    const TInstant now{std::chrono::milliseconds(noon.toMSecsSinceEpoch())};
    // File times are day numbers with fractions, so nine hours are 9/24 = 0.375 of a day, and 0
    // means there is no file.
    QCOMPARE(WorldRatesDue(kept ? LocalDateTime(now) - fileAge : 0, newest, now), due);
}

void TestWorldRates::crossRates_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<double>("oneEuro");
    QTest::addColumn<bool>("unRate");

    // The starter table's dollar: 1.1415 per euro.
    QTest::newRow("UN only: ARS through the table's USD") << QByteArray("ARS") << 1756.77 << true;
    // 1346.05 times 1.1415 is 1536.516, so 1536.52 to the cent.
    QTest::newRow("UN only: NGN") << QByteArray("NGN") << std::round(1346.05 * 1.1415 * 100) / 100
                                  << true;
    QTest::newRow("both: NOK is the table's") << QByteArray("NOK") << 11.23 << false;
    QTest::newRow("both: USD is the table's") << QByteArray("USD") << 1.14 << false;
    // A parity code takes its fixed rate, 655.957 per euro, in place of the UN's, and therefore
    // carries no UN origin.
    QTest::newRow("parity: XOF") << QByteArray("XOF") << 655.96 << false;
    QTest::newRow("parity: XAF") << QByteArray("XAF") << 655.96 << false;
    QTest::newRow("parity: XPF") << QByteArray("XPF") << 119.33 << false;
    QTest::newRow("parity: BAM") << QByteArray("BAM") << 1.96 << false;
    QTest::newRow("unknown to iso-codes: XCG") << QByteArray("XCG") << 2.04 << true;
    QTest::newRow("unknown to iso-codes: ZWG") << QByteArray("ZWG") << 29.35 << true;
}

void TestWorldRates::crossRates()
{
    QFETCH(QByteArray, code);
    QFETCH(double, oneEuro);
    QFETCH(bool, unRate);
    const std::optional<TWorldTable> world = ReadWorldRates(RealCopy(), November);
    QVERIFY(world);
    const TMergedRates merged = MergeWorldRates(StarterRates(), *world, Edition().OwnSeparator);
    QCOMPARE(Cents(merged, code.constData()), oneEuro);
    // The source decides whether the label names the UN, so it is checked as well as the amount: a
    // right amount under a wrong origin would mislead the user.
    QCOMPARE((OriginOf(merged, QString::fromLatin1(code)).Source == QLatin1String(WorldSource)),
             unRate);
    // Only lines taken from the UN carry a day to compare.
    if (unRate)
        QCOMPARE(OriginOf(merged, QString::fromLatin1(code)).Day, November);
    // The table's codes come first, as they did without the UN's.
    QCOMPARE(merged.Rates.value(1),
             QStringLiteral("USD=1") + Edition().OwnSeparator + QStringLiteral("1415"));
    QVERIFY2(merged.Rates.size() >= 140, qPrintable(QString::number(merged.Rates.size())));
}

void TestWorldRates::withoutTheTablesDollar()
{
    const std::optional<TWorldTable> world = ReadWorldRates(RealCopy(), November);
    QVERIFY(world);
    // With no USD line in the file, the UN's rates per dollar have to be turned into rates per
    // euro by the UN's own EUR rate.
    const TMergedRates merged =
        MergeWorldRates(EditionRates("JPY=185.31\r\n"), *world, Edition().OwnSeparator);
    // The UN's own euro: 0.898 per dollar.
    QCOMPARE(Cents(merged, "ARS"), std::round(1539 / 0.898 * 100) / 100);
    // The dollar itself then comes from the UN too: 1 / 0.898 is 1.1136, shown as 1.11.
    QCOMPARE(Cents(merged, "USD"), std::round(1 / 0.898 * 100) / 100);
    QCOMPARE(Rate(merged, "JPY"), 185.31);
}

void TestWorldRates::parityOverTheRateFile()
{
    // The UN table is empty here, so the parities must come from the merge itself. They replace
    // the file's figures, 655.71 and 110, whether or not the UN sent anything.
    const TMergedRates merged =
        MergeWorldRates(EditionRates("USD=1.1415\r\nXOF=655.71\r\nCVE=110\r\n"), TWorldTable{},
                        Edition().OwnSeparator);
    // The euro and the three lines of the file: a parity overwrites its line and adds no second
    // one.
    QCOMPARE(merged.Rates.size(), 4);
    QCOMPARE(Rate(merged, "XOF"), 655.957);
    QCOMPARE(Rate(merged, "CVE"), 110.265);
    QCOMPARE(Rate(merged, "USD"), 1.1415);
}

void TestWorldRates::midMonthRevision()
{
    // The UN revises a rate during the month by listing it again with the
    // day the new rate took effect; the body still lists every code.
    QByteArray body = RealCopy();
    // Puts a second ARS entry, with a later day, just before the root closes; the entry of 1
    // November stays in the body.
    body.replace("</UN_OPERATIONAL_RATES_DATASET>",
                 Entry("ARS", "1602", "15 Nov 2026") + "</UN_OPERATIONAL_RATES_DATASET>");
    const std::optional<TWorldTable> world = ReadWorldRates(body, QDate(2026, 11, 20));
    QVERIFY(world);
    // Still 151, because the revision replaces the older ARS rate and adds no line.
    QCOMPARE(world->Rates.size(), size_t(151));
    QCOMPARE(world->Newest, QDate(2026, 11, 15));
    const TMergedRates merged = MergeWorldRates(StarterRates(), *world, Edition().OwnSeparator);
    QCOMPARE(Cents(merged, "ARS"), std::round(1602 * 1.1415 * 100) / 100);
    QCOMPARE(OriginOf(merged, u"ARS").Day, QDate(2026, 11, 15));
    // Each code keeps its own day. The table's newest day, 15 November, must not spread to rates
    // that were not revised.
    QCOMPARE(OriginOf(merged, u"NGN").Day, November);
}

void TestWorldRates::partialBodyOverTheKeptTable()
{
    // A body listing only the codes revised mid-month keeps the month's
    // others from the kept table.
    const std::optional<TWorldTable> kept =
        ReadWorldTableText(*WorldRatesContents(RealCopy(), November));
    QVERIFY(kept);
    // The body alone holds one code; the kept table passed as the last argument supplies the other
    // 150.
    const std::optional<QByteArray> revised = WorldRatesContents(
        Body({Entry("ARS", "1602", "15 Nov 2026")}), QDate(2026, 11, 20), nullptr, *kept);
    QVERIFY(revised);
    const std::optional<TWorldTable> table = ReadWorldTableText(*revised);
    QVERIFY(table);
    QCOMPARE(table->Rates.size(), size_t(151));
    QCOMPARE(table->Newest, QDate(2026, 11, 15));
    QCOMPARE(table->Find(u"ARS")->Rate, QStringLiteral("1602"));
    QCOMPARE(table->Find(u"NGN")->Rate, kept->Find(u"NGN")->Rate);

    // A kept rate newer than the body's stays; a code the UN no longer lists
    // goes once its rate is older than the age limit.
    TWorldTable older = *kept;
    // Makes NGN newer than the body's entry and dates the others 1 August, 122 days before the
    // newest rate and so past the age limit.
    for (TWorldRate &rate : older.Rates)
        rate.Effective = rate.Code == u"NGN" ? QDate(2026, 12, 1) : QDate(2026, 8, 1);
    const TWorldTable over =
        WorldTableOver(older, *ReadWorldRates(Body({Entry("ARS", "1700", "01 Dec 2026"),
                                                    Entry("NGN", "1400", "01 Nov 2026")}),
                                              std::nullopt));
    // ARS comes from the body and NGN from the kept table; everything else has aged out.
    QCOMPARE(over.Rates.size(), size_t(2));
    QCOMPARE(over.Find(u"ARS")->Rate, QStringLiteral("1700"));
    // The body's 1400 is dated 1 November and loses to the kept rate of 1 December: the later day
    // wins, whichever side it is on.
    QCOMPARE(over.Find(u"NGN")->Rate, kept->Find(u"NGN")->Rate);
    QCOMPARE(over.Newest, QDate(2026, 12, 1));
}

void TestWorldRates::newCodesTakeTheUnName()
{
    const std::optional<TWorldTable> world = ReadWorldRates(RealCopy(), November);
    QVERIFY(world);
    const TMergedRates merged = MergeWorldRates(StarterRates(), *world, Edition().OwnSeparator);
    for (const char *code : {"XCG", "ZWG"}) {
        const QString name = OriginOf(merged, QString::fromLatin1(code)).Name;
        // The catalogue has no row for these codes, so they share the unknown row and its neutral
        // coin, and the UN's name is the only one there is to show.
        QCOMPARE(GetCurrencyIndex(QString::fromLatin1(code)), UnknownCurrencyRow());
        QCOMPARE(CoinOfRow(GetCurrencyIndex(QString::fromLatin1(code))), TCoin::Neutral);
        QCOMPARE(CurrencyEntryText(QString::fromLatin1(code), name),
                 QString::fromLatin1(code) + u' ' + world->Find(QString::fromLatin1(code))->Name);
    }
    // A code iso-codes names keeps the catalogue's name in the edition.
    QCOMPARE(CurrencyEntryText(u"ARS", QStringLiteral("Argentine Peso")),
             CurrencyEntryText(u"ARS"));
}

void TestWorldRates::labelNote_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");

    // An empty note means neither code uses a UN rate, and the label gains nothing.
    QTest::newRow("both from the rate file") << "EUR"
                                             << "NOK"
                                             << ""
                                             << "";
    QTest::newRow("parity code") << "EUR"
                                 << "XOF"
                                 << ""
                                 << "";
    QTest::newRow("second at a UN rate") << "EUR"
                                         << "ARS"
                                         << " · ARS: UN rate of 1 Nov 2026"
                                         << " · ARS: UN-Kurs vom 1. Nov. 2026";
    // The code is found in any case, but the note prints it in capitals.
    QTest::newRow("first at a UN rate, small letters") << "ngn"
                                                       << "USD"
                                                       << " · NGN: UN rate of 1 Nov 2026"
                                                       << " · NGN: UN-Kurs vom 1. Nov. 2026";
    // Two UN rates of the same day share one note, with both codes, the plural and a single date.
    QTest::newRow("both at UN rates of one day") << "ARS"
                                                 << "NGN"
                                                 << " · ARS, NGN: UN rates of 1 Nov 2026"
                                                 << " · ARS, NGN: UN-Kurse vom 1. Nov. 2026";
    QTest::newRow("the same code twice") << "ARS"
                                         << "ARS"
                                         << " · ARS: UN rate of 1 Nov 2026"
                                         << " · ARS: UN-Kurs vom 1. Nov. 2026";
}

void TestWorldRates::labelNote()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, english);
    QFETCH(QString, german);
    const std::optional<TWorldTable> world = ReadWorldRates(RealCopy(), November);
    QVERIFY(world);
    const TMergedRates merged = MergeWorldRates(StarterRates(), *world, Edition().OwnSeparator);
    // The edition picks the column, so a run checks one language, and both need a run in each
    // edition.
    QCOMPARE(WorldRateNote(first, OriginOf(merged, first), second, OriginOf(merged, second)),
             Edition().DescriptionsInGerman ? german : english);
}

void TestWorldRates::namesArePlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    const QString gold = QStringLiteral("Zimbabwe Gold");
    QTest::newRow("plain") << gold << gold;
    QTest::newRow("right-to-left override (U+202E)")
        << QStringLiteral("\u202EZimbabwe Gold") << gold;
    // The controls go but the letters keep their stored order, so the text reads DloG and is not
    // turned round.
    QTest::newRow("override and its end")
        << QStringLiteral("Zimbabwe \u202EDloG\u202C") << QStringLiteral("Zimbabwe DloG");
    QTest::newRow("embeddings (U+202A, U+202B)")
        << QStringLiteral("\u202AZimbabwe \u202BGold") << gold;
    QTest::newRow("right-to-left isolate (U+2067 ... U+2069)")
        << QStringLiteral("\u2067Zimbabwe\u2069 Gold") << gold;
    QTest::newRow("left-to-right isolate (U+2066)")
        << QStringLiteral("Zimbabwe \u2066Gold") << gold;
    QTest::newRow("first strong isolate (U+2068)") << QStringLiteral("\u2068Zimbabwe Gold") << gold;
    QTest::newRow("right-to-left mark (U+200F)") << QStringLiteral("Zimbabwe Gold\u200F") << gold;
    QTest::newRow("left-to-right mark (U+200E)") << QStringLiteral("\u200EZimbabwe Gold") << gold;
    // A direction mark vanishes without leaving a blank. The tabs and line breaks in the rows
    // below turn into one, or the words would run together.
    QTest::newRow("Arabic letter mark (U+061C)") << QStringLiteral("Zimbabwe\u061C Gold") << gold;
    QTest::newRow("tab") << QStringLiteral("Zimbabwe\tGold") << gold;
    QTest::newRow("line feed and carriage return") << QStringLiteral("Zimbabwe\r\nGold\n") << gold;
    QTest::newRow("line separator (U+2028)") << QStringLiteral("Zimbabwe\u2028Gold") << gold;
    QTest::newRow("paragraph separator (U+2029)") << QStringLiteral("Zimbabwe\u2029Gold") << gold;
    QTest::newRow("next line (C1 U+0085)") << QStringLiteral("Zimbabwe\u0085Gold") << gold;
    QTest::newRow("C1 control (U+009B)") << QStringLiteral("Zimbabwe \u009BGold") << gold;
    QTest::newRow("delete (U+007F)") << QStringLiteral("Zimbabwe\u007F Gold") << gold;
    // Only the escape character is dropped; the "[31m" after it is printable and stays as text.
    QTest::newRow("C0 control (U+001B)")
        << QStringLiteral("\u001B[31mZimbabwe Gold") << QStringLiteral("[31mZimbabwe Gold");
    // A run of blanks, the no-break space U+00A0 included, shrinks to one, and blanks at either
    // end go.
    QTest::newRow("blanks around and between") << QStringLiteral("  Zimbabwe \u00A0 Gold ") << gold;
    QTest::newRow("letters of other scripts stay")
        << QStringLiteral("Złoty ₹ دينار") << QStringLiteral("Złoty ₹ دينار");
    // Nothing is left of this name, yet the entry is still accepted with an empty one.
    QTest::newRow("nothing but controls") << QStringLiteral("\u202E\u200F\t") << QString();
}

// A name that came from the UN or from a kept table someone wrote shows no
// character that steers the text's direction and no control character:
// read from the body, from the kept file, and written to the kept form.
void TestWorldRates::namesArePlainText()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    const QByteArray xml = XmlText(name);
    // Skipped for the row with U+001B, which no XML 1.0 body can carry, not even as a reference.
    if (!xml.isEmpty()) {
        QString fault;
        const std::optional<TWorldTable> read =
            ReadWorldRates(Body({NamedEntry(xml)}), November, &fault);
        QVERIFY2(read, qPrintable(fault));
        QCOMPARE(read->Find(u"ZWG")->Name, shown);
        // What the program keeps of it reads back the same.
        QCOMPARE(ReadWorldTableText(WorldTableText(*read))->Find(u"ZWG")->Name, shown);
    }
    // A line feed would end the kept line early. A tab is tried, and the row passes only if
    // everything after the third tab is read as the name.
    if (!name.contains(u'\n')) {
        const std::optional<TWorldTable> kept =
            ReadWorldTableText("ZWG\t26.8\t2026-11-01\t" + name.toUtf8() + "\r\n");
        QVERIFY(kept);
        QCOMPARE(kept->Find(u"ZWG")->Name, shown);
    }
    // Filled by hand, so the raw name reaches the writer without passing a reader that would have
    // cleaned it first.
    TWorldTable written;
    written.Rates.push_back({QStringLiteral("ZWG"), QStringLiteral("26.8"), November, name});
    const QByteArray text = WorldTableText(written);
    // One line feed for one rate: a line break inside the name must not split the line.
    QCOMPARE(text.count('\n'), 1);
    QCOMPARE(ReadWorldTableText(text)->Find(u"ZWG")->Name, shown);
}

void TestWorldRates::markupInANameIsItsText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("depth"); // how deep the markup nests below the name
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");

    QTest::newRow("an element") << QByteArray("Zimbabwe <b>Gold</b>") << 1 << true
                                << "Zimbabwe Gold";
    // The dataset, the entry and the name are three.
    const int room = WorldRates::MaxDepth - 3;
    // Together with the next row this fixes the limit exactly: the last depth accepted and the
    // first one refused.
    QTest::newRow("as deep as a body may nest")
        << QByteArray("Zimbabwe Gold") << room << true << "Zimbabwe Gold";
    QTest::newRow("one element deeper") << QByteArray("Zimbabwe Gold") << room + 1 << false << "";
    QTest::newRow("100,000 elements deep") << QByteArray("Zimbabwe Gold") << 100000 << false << "";
}

// Markup inside a name is taken as its text as far as a body may nest; a
// body nested deeper is refused as soon as it is, however deep it goes, so
// that the reader's stack of open elements stays small.
void TestWorldRates::markupInANameIsItsText()
{
    QFETCH(QByteArray, name);
    QFETCH(int, depth);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    QByteArray nested = name;
    // A depth of 1 means the name already brings its own markup, so wrapping starts above that.
    if (depth > 1)
        nested = QByteArray("<a>").repeated(depth) + name + QByteArray("</a>").repeated(depth);
    const QByteArray body = Body({NamedEntry(nested), Entry("ARS", "1539")});
    // 100,000 pairs of tags take 700,000 bytes. The body must stay within the size limit, or it
    // would be refused for its size and the depth check would go untested.
    QVERIFY(body.size() <= WorldRates::MaxSize);
    QString fault;
    const std::optional<TWorldTable> table = ReadWorldRates(body, November, &fault);
    QCOMPARE(table.has_value(), taken);
    if (taken)
        QCOMPARE(table->Find(u"ZWG")->Name, shown);
    else
        QCOMPARE(
            fault,
            QStringLiteral("markup nested more than %1 elements deep").arg(WorldRates::MaxDepth));
}

void TestWorldRates::rateFileCodesInAnyCase_data()
{
    QTest::addColumn<QByteArray>("rateFile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("fromUn");

    QTest::newRow("capitals") << QByteArray("USD=1.1415\r\nARS=1500\r\n") << "ARS" << false;
    QTest::newRow("small letters") << QByteArray("USD=1.1415\r\nars=1500\r\n") << "ARS" << false;
    QTest::newRow("mixed") << QByteArray("USD=1.1415\r\nNgN=1300\r\n") << "NGN" << false;
    // The whole name has to match, not its beginning, so ARSX leaves ARS to the UN.
    QTest::newRow("a longer name") << QByteArray("USD=1.1415\r\nARSX=1500\r\n") << "ARS" << true;
    // The blank belongs to the line's name, so "ARS " is not ARS and the UN's line is added beside
    // it.
    QTest::newRow("a blank after the code")
        << QByteArray("USD=1.1415\r\nARS =1500\r\n") << "ARS" << true;
    QTest::newRow("a parity in small letters")
        << QByteArray("USD=1.1415\r\nxof=600\r\n") << "XOF" << false;
    // Repeated lines of the file all stay in the list; the length shows that the merge copes with
    // a large file in reasonable time.
    QTest::newRow("one line 100,000 times")
        << QByteArray("USD=1.1415\r\n").repeated(100000) << "ARS" << true;
}

// A code the rate file lists, in any case, keeps the file's line and gains
// none from the UN; a code it lacks comes from the UN with the UN as its
// origin, however long the file. The file's lines have no origin.
void TestWorldRates::rateFileCodesInAnyCase()
{
    QFETCH(QByteArray, rateFile);
    QFETCH(QString, code);
    QFETCH(bool, fromUn);
    const std::optional<TWorldTable> world = ReadWorldRates(RealCopy(), November);
    QVERIFY(world);
    const TRateList rates = EditionRates(rateFile);
    const TMergedRates merged = MergeWorldRates(rates, *world, Edition().OwnSeparator);
    qsizetype lines = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < merged.Rates.size(); ++i)
        if (LineName(merged.Rates.at(i)).compare(code, Qt::CaseInsensitive) == 0) {
            ++lines;
            last = i;
        }
    // Exactly one line: a code listed in small letters must not gain a second line in capitals.
    QCOMPARE(lines, 1);
    // The file's lines keep their places and the UN's follow them, so an index at or past the old
    // length means the line was added.
    QCOMPARE(last >= rates.size(), fromUn);
    QCOMPARE(merged.Origins.At(last).Source, fromUn ? QStringLiteral("UN") : QString());
    // Samples every 997th line, since comparing all 100,001 origins of the longest file would add
    // time and prove little more.
    for (qsizetype i = 0; i < rates.size(); i += 997)
        QCOMPARE(merged.Origins.At(i), TRateOrigin());
    // The file's lines stay as they were, a parity aside.
    if (code != u"XOF")
        for (qsizetype i = 0; i < rates.size(); ++i)
            QCOMPARE(merged.Rates.at(i), rates.at(i));
}

// No test here opens a window, so a core application is enough and the run needs no display.
QTEST_GUILESS_MAIN(TestWorldRates)
#include "test_worldrates.moc"
