/*
 * Builds the XML rate feeds that tests hand to a feed reader, as whole bodies or as rows of test
 * data. Recorded feeds are read from the test data directory and have their dates moved to the
 * present; SmallFeed is written out in code, and Altered swaps one piece of it to make a faulty
 * feed. The current dates come from Today, so a feed counts as fresh on whichever day the test
 * runs. AddHostileRows creates the column its rows fill, while AddOddDateRows needs that column to
 * exist already.
 */
#include "TestFeeds.h"

#include "TestConfig.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include <QtTest>

namespace TestFeeds {

namespace {

// SmallFeed with one piece of it replaced; the piece must be there.
QByteArray Altered(const QByteArray &piece, const QByteArray &replacement)
{
    QByteArray feed = SmallFeed();
    // Without this stop, an edit to SmallFeed could leave a row unaltered and pass a good feed off
    // as a hostile one. The replacement below changes every occurrence, so a piece should occur
    // just once.
    if (!feed.contains(piece))
        qFatal("the small feed has no %s", piece.constData());
    return feed.replace(piece, replacement);
}

QByteArray WithRate(const QByteArray &rate)
{
    return Altered("rate='185.31'", "rate='" + rate + "'");
}

QByteArray WithDoctype(const QByteArray &doctype)
{
    // Matches the opening tag alone, since the closing one has a slash after its bracket, so the
    // declaration lands once, between the XML declaration and the root.
    return Altered("<gesmes:Envelope", doctype + "\n<gesmes:Envelope");
}

} // namespace

QDate Today()
{
    return QDateTime::currentDateTimeUtc().date();
}

QByteArray Dated(const QByteArray &feed, const QByteArray &date)
{
    // Finds single-quoted attributes only; the 90-day history uses double quotes and is dated by
    // NinetyDays instead.
    const QByteArray before = "time='";
    const qsizetype at = feed.indexOf(before);
    if (at < 0)
        qFatal("the feed has no date");
    const qsizetype end = feed.indexOf('\'', at + before.size());
    QByteArray dated = feed;
    // Replaces whatever stands between the quotes, so the new date may be empty or longer than the
    // old one, as 2026-07-06T16:00 is.
    return dated.replace(at + before.size(), end - at - before.size(), date);
}

QByteArray DailyFeed()
{
    return Dated(ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/eurofxref-daily-2026-07-06.xml")),
                 Today().toString(Qt::ISODate).toLatin1());
}

QByteArray WorldTableOfThisMonth()
{
    // Fixed English names, because the table writes its date as 01 Nov 2026 whatever the locale of
    // the test machine.
    static const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // One reading of the clock gives both month and year, so they agree even at the turn of a
    // year.
    const QDate today = Today();
    const QByteArray first =
        QByteArray("01 ") + Months[today.month() - 1] + ' ' + QByteArray::number(today.year());
    return ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/un-operational-rates-2026-11.xml"))
        .replace("01 Nov 2026", first);
}

QByteArray NinetyDays(QDate newest)
{
    if (!newest.isValid())
        newest = Today().addDays(-1);
    const QByteArray feed =
        ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/eurofxref-hist-90d-2020-12-10.xml"));
    const QByteArray key = "time=\"";
    QByteArray moved;
    qint64 shift = 0;
    bool first = true;
    qsizetype from = 0;
    // Copies the text between the dates unchanged and rewrites each date. The first one sets the
    // shift: with 2020-12-10 in the feed and 2020-12-15 wanted it is 5, so 2020-12-09 becomes
    // 2020-12-14 and the gaps between days keep their length.
    for (qsizetype at = feed.indexOf(key); at >= 0; at = feed.indexOf(key, from)) {
        const qsizetype start = at + key.size();
        const QDate day = QDate::fromString(QString::fromLatin1(feed.mid(start, 10)), Qt::ISODate);
        if (first)
            shift = day.daysTo(newest);
        first = false;
        moved += feed.mid(from, start - from);
        moved += day.addDays(shift).toString(Qt::ISODate).toLatin1();
        // An ISO date is 10 characters long; the next search and the next copy both begin right
        // behind it.
        from = start + 10;
    }
    return moved + feed.mid(from);
}

QByteArray DailyRates()
{
    return ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/rates-2026-07-06.dat"));
}

QByteArray SmallFeed()
{
    const QByteArray today = Today().toString(Qt::ISODate).toLatin1();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
           "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
           "\t<Cube>\n"
           "\t\t<Cube time='"
           + today
           + "'>\n"
             "\t\t\t<Cube currency='USD' rate='1.1415'/>\n"
             "\t\t\t<Cube currency='JPY' rate='185.31'/>\n"
             "\t\t</Cube>\n"
             "\t</Cube>\n"
             "</gesmes:Envelope>\n";
}

void AddHostileRows()
{
    QTest::addColumn<QByteArray>("body");

    // Not well formed.
    const QByteArray small = SmallFeed();
    // Both rates are complete before the cut, so a reader that takes them without reading on to
    // the end of the document would miss the fault.
    QTest::newRow("cut off inside the envelope") << small.left(small.indexOf("\t\t</Cube>"));
    QTest::newRow("end tag that does not match") << Altered("</gesmes:Envelope>", "</Envelope>");
    // The quotes inside the value close the attribute early, giving rate='185.31' x=y z='', where
    // the rate itself is still good.
    QTest::newRow("attribute without quotes") << WithRate("185.31' x=y z='");
    QTest::newRow("second root after the envelope") << small + "<Cube/>\n";
    QTest::newRow("entity that is not declared") << Altered("Reference rates", "Reference &rates;");

    // Not the feed's envelope.
    QTest::newRow("web page") << TestRoutes::HtmlPage;
    // The prefix stays the same and only its address changes, so comparing prefixes is not enough
    // to refuse this feed.
    QTest::newRow("envelope of another namespace")
        << Altered("http://www.gesmes.org/xml/2002-08-01", "http://www.example.com/gesmes");
    QTest::newRow("rates of another vocabulary") << Altered(
        "http://www.ecb.int/vocabulary/2002-08-01/eurofxref", "http://www.example.com/rates");
    QTest::newRow("rates without the envelope")
        << QByteArray("<Cube xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">"
                      "<Cube time='2026-07-06'><Cube currency='USD' rate='1.1415'/></Cube>"
                      "</Cube>");

    // No rate.
    QTest::newRow("dated Cube without rates")
        << Altered("\t\t\t<Cube currency='USD' rate='1.1415'/>\n"
                   "\t\t\t<Cube currency='JPY' rate='185.31'/>\n",
                   "");
    QTest::newRow("no dated Cube")
        << Altered(" time='" + Today().toString(Qt::ISODate).toLatin1() + "'", "");
    QTest::newRow("envelope alone")
        << QByteArray("<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\"/>");

    // A rate that is not a plain decimal number of at most 20 characters.
    QTest::newRow("rate of 21 characters") << WithRate("185.31" + QByteArray(15, '1'));
    // Two characters and 598 sevens make 600; the row above has 6 + 15 = 21, just one over the
    // limit.
    QTest::newRow("rate of 600 digits") << WithRate("1." + QByteArray(598, '7'));
    QTest::newRow("rate with an exponent") << WithRate("1.8531E2");
    QTest::newRow("rate with a sign") << WithRate("+185.31");
    QTest::newRow("negative rate") << WithRate("-185.31");
    QTest::newRow("rate with a blank") << WithRate(" 185.31");
    QTest::newRow("rate ending in a point") << WithRate("185.");
    QTest::newRow("rate starting with a point") << WithRate(".31");
    QTest::newRow("empty rate") << WithRate("");
    QTest::newRow("rate that is a word") << WithRate("NaN");
    // Unicode counts these as digits too, so a check such as QChar::isDigit would let them
    // through.
    QTest::newRow("rate of Arabic-Indic digits") << WithRate("\xd9\xa1\xd9\xa8\xd9\xa5");
    // The XML parser turns the two character references into a real carriage return and line feed,
    // so a value copied unchecked would add EUR=99 as a line of its own to the rate file.
    QTest::newRow("rate smuggling a line in") << WithRate("185.31&#13;&#10;EUR=99");
    QTest::newRow("rate missing") << Altered(" rate='185.31'", "");

    // A code that could break a rate line.
    QTest::newRow("code with a line break") << Altered("'JPY'", "'J&#10;PY'");
    // A rate line has the form JPY=185.31, so a second equals sign would move the place where it
    // splits.
    QTest::newRow("code with an equals sign") << Altered("'JPY'", "'J=Y'");
    QTest::newRow("code missing") << Altered(" currency='JPY'", "");

    // Document type declarations: refused before anything is expanded.
    QTest::newRow("document type without declarations") << WithDoctype("<!DOCTYPE Envelope>");
    // Each entity from b to f holds 16 of the one before, so the single &f; in the subject would
    // grow to 16 to the 5th power, 1048576, copies of a.
    QTest::newRow("entity expansion bomb")
        << WithDoctype(
               "<!DOCTYPE gesmes:Envelope [\n"
               " <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
               " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
               " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
               " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
               " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
               " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
               "]>")
               .replace("Reference rates", "&f;");
    QTest::newRow("entity naming a local file")
        << WithDoctype("<!DOCTYPE gesmes:Envelope [<!ENTITY r SYSTEM \"file:///etc/hostname\">]>")
               .replace("rate='185.31'", "rate='&r;'");
    // The entity stands for the very rate SmallFeed has, so once expanded nothing is wrong with
    // the value; the declaration alone must get the feed refused.
    QTest::newRow("entity holding a rate")
        << WithDoctype("<!DOCTYPE gesmes:Envelope [<!ENTITY r \"185.31\">]>")
               .replace("rate='185.31'", "rate='&r;'");
}

void AddOddDateRows()
{
    const QByteArray small = SmallFeed();
    const QDate today = Today();
    QTest::newRow("dated in 2030") << Dated(small, "2030-01-01");
    QTest::newRow("dated three days ahead")
        << Dated(small, today.addDays(3).toString(Qt::ISODate).toLatin1());
    QTest::newRow("dated not-a-date") << Dated(small, "not-a-date");
    QTest::newRow("dated with an empty date") << Dated(small, "");
    QTest::newRow("dated 30 February") << Dated(small, "2026-02-30");
    QTest::newRow("dated in another form") << Dated(small, "06.07.2026");
    QTest::newRow("dated with a time") << Dated(small, "2026-07-06T16:00");
    QTest::newRow("dated 4 January 1999") << Dated(small, "1999-01-04");
    // Counted back from today, so the feed is equally old on every run.
    QTest::newRow("dated 15 days ago")
        << Dated(small, today.addDays(-15).toString(Qt::ISODate).toLatin1());
}

} // namespace TestFeeds
