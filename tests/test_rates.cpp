/*
 * Checks how the text of a rate file is split into lines, turned into a rate table, searched for a
 * code and used to convert an amount, and which downloaded texts may replace a rate file. Most
 * checks are driven by rows of input and expected output. The lookup and conversion checks share
 * one constant table and pass each call through ErrorOf, so a raised error becomes text that a row
 * can state. The acceptance check feeds what RateTextFault lets through back into MakeRateList and
 * GetRate, which ties the rule for accepting a text to the code that later reads it.
 */
#include "core/U_Errors.h"
#include "core/U_Format.h"
#include "core/U_Rates.h"

#include <QtTest>

#include <cmath>
#include <tuple>

namespace {

// The message of the error a call raises, or "" when it raises none.
template <class F> QString ErrorOf(F &&call)
{
    // Only a TError becomes text. An exception of another type leaves this function, so it can't
    // pass for an expected message.
    try {
        call();
    } catch (const TError &e) {
        return e.Message();
    }
    return QString();
}

// The order matters: "usd=2" stands before "USD=99", so a lookup that took the last match, or
// minded letter case, would read 99 instead of 2. The other lines give the error rows their
// material: no equals sign, the wrong decimal separator, a zero rate and one that overflows when
// multiplied.
const TRateList Rates = {
    QStringLiteral("EUR=1.00"), QStringLiteral("usd=2"),      QStringLiteral("AAA=0.5"),
    QStringLiteral("USD=99"),   QStringLiteral("NOEQUALS"),   QStringLiteral("BAD=1,5"),
    QStringLiteral("ZERO=0"),   QStringLiteral("HUGE=1e300"),
};

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills a table, then the slot
// without the ending runs once for each row. The column names must match the QFETCH names and
// their types, or the run aborts.
class TestRates : public QObject
{
    Q_OBJECT

private slots:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("one line, no break") << QByteArray("A") << QStringList{"A"};
        QTest::newRow("CR LF is one break, none at the end")
            << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
        // Only the order CR LF counts as one break. In LF CR each byte ends a line, so a blank
        // line lies between A and B.
        QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
        QTest::newRow("lone CR and lone LF") << QByteArray("A\rB\nC") << QStringList{"A", "B", "C"};
        QTest::newRow("blank line inside") << QByteArray("A\n\nB") << QStringList{"A", "", "B"};
        QTest::newRow("break first") << QByteArray("\r\nA") << QStringList{"", "A"};
        // The length 7 is needed because a QByteArray made from a plain literal would stop at the
        // zero byte and never hold C and D.
        QTest::newRow("zero byte ends the text")
            << QByteArray("A\nB\0C\nD", 7) << QStringList{"A", "B"};
        // The three mark bytes stay in the first line as three Latin-1 characters, so its name is
        // not plain "USD".
        QTest::newRow("no byte-order mark is recognised")
            << QByteArray("\xEF\xBB\xBFUSD=1")
            << QStringList{QString::fromLatin1("\xEF\xBB\xBFUSD=1")};
        QTest::newRow("8-bit text stays byte for byte")
            << QByteArray("K\xE4se=1") << QStringList{QString::fromLatin1("K\xE4se=1")};
    }
    void splitLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // No row holds a comma, so the separator change in MakeRateList leaves the lines alone and
        // one expected list serves both functions.
        QCOMPARE(SplitLines(bytes), lines);
        // The rate table splits the file the same way, after its euro line.
        QCOMPARE(MakeRateList(bytes, QStringLiteral("EUR=1.00"), u',', u'.').ToStringList(),
                 QStringList{QStringLiteral("EUR=1.00")} + lines);
        // The banner counter reads the first line alone, split the same way.
        const std::optional<QString> first = FirstLine(bytes);
        // This tells an empty file, which has no first line, from one that starts with a break,
        // whose first line is blank. The next comparison can't, since value(0) of an empty list is
        // an empty string too.
        QCOMPARE(first.has_value(), !lines.isEmpty());
        QCOMPARE(first.value_or(QString()), lines.value(0));
    }

    void rateTableFromFile()
    {
        // The third argument is the separator to replace and the fourth the one to put in its
        // place: "1,25" becomes "1.25", while "185.31" already fits and stays.
        const TRateList english =
            MakeRateList("USD=1,25\r\nJPY=185.31\r\n", QStringLiteral("EUR=1.00"), u',', u'.');
        QCOMPARE(english.ToStringList(), (QStringList{"EUR=1.00", "USD=1.25", "JPY=185.31"}));
        const TRateList german =
            MakeRateList("USD=1.2345\n", QStringLiteral("EUR=1,00"), u'.', u',');
        QCOMPARE(german.ToStringList(), (QStringList{"EUR=1,00", "USD=1,2345"}));
        // Empty contents still give a table of one line, the euro line passed in.
        QCOMPARE(MakeRateList("", QStringLiteral("EUR=1.00"), u',', u'.').ToStringList(),
                 QStringList{"EUR=1.00"});
    }

    void lineName_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("code and rate") << "USD=2"
                                       << "USD";
        QTest::newRow("up to the first =") << "A=B=C"
                                           << "A";
        QTest::newRow("= first") << "=5"
                                 << "";
        QTest::newRow("no = at all") << "USD 1.5"
                                     << "";
        QTest::newRow("blank line") << ""
                                    << "";
    }
    void lineName()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QCOMPARE(LineName(line).toString(), name);
    }

    void getRate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("error");
        QTest::newRow("euro line") << "EUR" << 1.0 << "";
        QTest::newRow("case ignored, first match wins") << "USD" << 2.0 << "";
        QTest::newRow("lower-case code") << "aaa" << 0.5 << "";
        QTest::newRow("missing code reads an empty value")
            << "XAU" << 0.0 << "'' is not a valid floating point value";
        QTest::newRow("a line without = has no name")
            << "NOEQUALS" << 0.0 << "'' is not a valid floating point value";
        QTest::newRow("value that is no number")
            << "BAD" << 0.0 << "'1,5' is not a valid floating point value";
    }
    void getRate()
    {
        QFETCH(QString, code);
        QFETCH(double, rate);
        QFETCH(QString, error);
        // No row expects -1, so a result that was never assigned can't pass as a right one.
        double read = -1;
        QCOMPARE(ErrorOf([&] { read = GetRate(Rates, code, u'.'); }), error);
        // In rows that expect an error the rate column is only a filler and is not compared.
        if (error.isEmpty())
            QCOMPARE(read, rate);
    }

    void convertAmount_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("error");
        // 10 / 2 * 0.5 = 2.5, with 2 taken from the first USD line.
        QTest::newRow("divide first, then multiply") << "usd"
                                                     << "AAA" << 10.0 << 2.5 << "";
        QTest::newRow("same currency") << "AAA"
                                       << "AAA" << 3.0 << 3.0 << "";
        // 5 / 0 and 0 / 0 are different errors: the first is reported as a division by zero, the
        // second, in the next row, as an invalid operation.
        QTest::newRow("zero source rate")
            << "ZERO"
            << "EUR" << 5.0 << 0.0 << "Floating point division by zero";
        QTest::newRow("zero source rate and amount")
            << "ZERO"
            << "EUR" << 0.0 << 0.0 << "Invalid floating point operation";
        // A zero rate is an error only as the divisor. As the target it gives 5 / 1 * 0 = 0.
        QTest::newRow("zero target rate") << "EUR"
                                          << "ZERO" << 5.0 << 0.0 << "";
        // 1e10 / 0.5 * 1e300 = 2e310, above the largest double of about 1.8e308. It has to surface
        // as an error, not as infinity.
        QTest::newRow("result beyond a double")
            << "AAA"
            << "HUGE" << 1e10 << 0.0 << "Floating point overflow";
        QTest::newRow("unknown source")
            << "XAU"
            << "EUR" << 1.0 << 0.0 << "'' is not a valid floating point value";
    }
    void convertAmount()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(double, amount);
        QFETCH(double, result);
        QFETCH(QString, error);
        double converted = -1;
        QCOMPARE(ErrorOf([&] { converted = ConvertAmount(Rates, source, target, amount, u'.'); }),
                 error);
        if (error.isEmpty())
            QCOMPARE(converted, result);
    }

    // What may replace a rate file: every line a rate that either edition
    // reads back as a positive number.
    void rateTextFault_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // "1." takes two characters, so the value is exactly MaxRateValueLength long. The row that
        // appends one more 5 is then just over the limit.
        const QByteArray longest = "USD=1." + QByteArray(MaxRateValueLength - 2, '5');
        QTest::newRow("rate lines") << QByteArray("USD=1.1415\r\nJPY=185.31\r\n") << true;
        QTest::newRow("comma decimal") << QByteArray("USD=1,1415\r\n") << true;
        QTest::newRow("line feeds only") << QByteArray("USD=2\nJPY=185\n") << true;
        QTest::newRow("carriage returns only") << QByteArray("USD=2\rJPY=185\r") << true;
        QTest::newRow("longest value") << longest + "\r\n" << true;
        // "0." and the final 1 take three characters, so this value also has the full permitted
        // length.
        QTest::newRow("smallest value")
            << QByteArray("USD=0." + QByteArray(MaxRateValueLength - 3, '0') + "1\r\n") << true;
        QTest::newRow("largest value") << "USD=" + QByteArray(MaxRateValueLength, '9') + "\n"
                                       << true;
        QTest::newRow("value one character longer") << longest + "5\r\n" << false;
        // Cut off: the connection closed without a length, inside a line.
        QTest::newRow("no line break at the end") << QByteArray("USD=2") << false;
        // "JPY=18" is a well-formed rate by itself, yet here it is the start of 185.31. Only the
        // missing line break gives the cut away.
        QTest::newRow("cut in the last rate's digits")
            << QByteArray("USD=1.1415\r\nJPY=18") << false;
        // A lone CR is a break too, so the last rate is known to be complete even though the LF is
        // lost.
        QTest::newRow("cut after the last rate's carriage return")
            << QByteArray("USD=1.1415\r\nJPY=185.31\r") << true;
        // Only a code's first line is ever looked up.
        QTest::newRow("a code twice") << QByteArray("USD=1.2345\r\nUSD=9.9\r\n") << false;
        QTest::newRow("a code twice, far apart")
            << QByteArray("USD=1\nJPY=2\nGBP=3\nZAR=4\nAAA=5\nUSD=6\n") << false;
        QTest::newRow("codes that differ in one letter")
            << QByteArray("AAA=1\nAAB=1\nBAA=1\nZZZ=1\nZZY=1\n") << true;
        QTest::newRow("one good line among others") << QByteArray("junk\nUSD=2\n") << false;
        QTest::newRow("blank line between rates") << QByteArray("USD=2\r\n\r\nJPY=185") << false;
        QTest::newRow("line feed then carriage return") << QByteArray("USD=2\n\rJPY=185") << false;
        // The explicit length carries the zero byte and what follows it: 5 for the rate, 2 for the
        // break, 1 for the zero and 4 for "junk" make 12.
        QTest::newRow("zero byte after the rates") << QByteArray("USD=2\r\n\0junk", 12) << false;
        QTest::newRow("zero byte after a line break") << QByteArray("USD=2\r\n\0", 8) << false;
        QTest::newRow("captive portal page")
            << QByteArray("<html><body>Please log in</body></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no name") << QByteArray("=5") << false;
        QTest::newRow("lower-case code") << QByteArray("usd=2") << false;
        QTest::newRow("code of four letters") << QByteArray("USDX=2") << false;
        QTest::newRow("code with a blank") << QByteArray("US D=2") << false;
        QTest::newRow("value is no number") << QByteArray("USD=abc") << false;
        QTest::newRow("zero") << QByteArray("USD=0.000") << false;
        QTest::newRow("negative") << QByteArray("USD=-1") << false;
        QTest::newRow("sign") << QByteArray("USD=+1") << false;
        QTest::newRow("exponent") << QByteArray("USD=1e308") << false;
        QTest::newRow("blank after the value") << QByteArray("USD=2 ") << false;
        QTest::newRow("two separators") << QByteArray("USD=1.234,5") << false;
        QTest::newRow("ending in a separator") << QByteArray("USD=2.") << false;
        QTest::newRow("second equals sign") << QByteArray("USD=2=3") << false;
    }
    void rateTextFault()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const QString fault = RateTextFault(bytes);
        // An empty fault means accepted. On failure the fault text is printed, so an unexpected
        // refusal shows its reason.
        QVERIFY2(fault.isEmpty() == accepted, qPrintable(fault));
        // A refusal for anything but the end says which line.
        if (!accepted && !bytes.isEmpty() && !bytes.contains('\0'))
            QVERIFY2(fault.startsWith(QLatin1String("line ")), qPrintable(fault));
        if (!accepted)
            return;
        // Whatever is accepted converts in both editions.
        for (const auto &[euro, foreign, own] :
             {std::tuple{"EUR=1.00", u',', u'.'}, std::tuple{"EUR=1,00", u'.', u','}}) {
            // Each accepted text is read with both separator settings, so a value written with a
            // comma or with a point must end up in the form GetRate expects.
            const TRateList rates = MakeRateList(bytes, QLatin1String(euro), foreign, own);
            for (qsizetype i = 0; i < rates.size(); ++i) {
                // The lookup goes by name and stops at the first match, so it reads this line's
                // own rate only because repeated codes were refused before.
                const double rate = GetRate(rates, LineName(rates[i]), own);
                QVERIFY(rate > 0 && std::isfinite(rate));
            }
        }
    }

    // Every code there can be, once each, is the largest table that may
    // replace a rate file; any code once more is refused, wherever it
    // stands.
    void everyCodeOnce()
    {
        QByteArray table;
        for (char a = 'A'; a <= 'Z'; ++a)
            for (char b = 'A'; b <= 'Z'; ++b)
                for (char c = 'A'; c <= 'Z'; ++c) {
                    // The array has no terminating zero, which is why the length 3 is passed along
                    // with it.
                    const char code[] = {a, b, c};
                    table +=
                        QByteArray(code, 3) + '=' + QByteArray(MaxRateValueLength, '9') + "\r\n";
                }
        QCOMPARE(table.count('\n'), 26 * 26 * 26);
        // The full table has to fit under the download's size cap, or a legitimate file could be
        // refused for its size alone.
        QVERIFY(table.size() < RateFileMaxSize);
        QCOMPARE(RateTextFault(table), QString());
        // The first, the last and a middle code are repeated at either end of the table. This puts
        // the two copies next to each other, as with AAA in front, or thousands of lines apart, as
        // with AAA at the end.
        for (const char *again : {"AAA=1\r\n", "ZZZ=1\r\n", "QRS=1\r\n"}) {
            QVERIFY(!RateTextFault(table + again).isEmpty());
            QVERIFY(!RateTextFault(again + table).isEmpty());
        }
    }
};

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRates)
#include "test_rates.moc"
