#include "main/U_Errors.h"
#include "main/U_Format.h"
#include "main/U_Rates.h"

#include <QtTest>

#include <cmath>

namespace {

// The message of the error a call raises, or "" when it raises none.
template <class F> QString ErrorOf(F &&call)
{
    try {
        call();
    } catch (const TError &e) {
        return e.Message();
    }
    return QString();
}

const TRateList Rates = {
    QStringLiteral("EUR=1.00"), QStringLiteral("usd=2"),      QStringLiteral("AAA=0.5"),
    QStringLiteral("USD=99"),   QStringLiteral("NOEQUALS"),   QStringLiteral("BAD=1,5"),
    QStringLiteral("ZERO=0"),   QStringLiteral("HUGE=1e300"),
};

} // namespace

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
        QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
        QTest::newRow("lone CR and lone LF") << QByteArray("A\rB\nC") << QStringList{"A", "B", "C"};
        QTest::newRow("blank line inside") << QByteArray("A\n\nB") << QStringList{"A", "", "B"};
        QTest::newRow("break first") << QByteArray("\r\nA") << QStringList{"", "A"};
        QTest::newRow("zero byte ends the text")
            << QByteArray("A\nB\0C\nD", 7) << QStringList{"A", "B"};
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
        QCOMPARE(SplitLines(bytes), lines);
        // The rate table splits the file the same way, after its euro line.
        QCOMPARE(MakeRateList(bytes, QStringLiteral("EUR=1.00"), u',', u'.').ToStringList(),
                 QStringList{QStringLiteral("EUR=1.00")} + lines);
        // The banner counter reads the first line alone, split the same way.
        const std::optional<QString> first = FirstLine(bytes);
        QCOMPARE(first.has_value(), !lines.isEmpty());
        QCOMPARE(first.value_or(QString()), lines.value(0));
    }

    void rateTableFromFile()
    {
        const TRateList english =
            MakeRateList("USD=1,25\r\nJPY=185.31\r\n", QStringLiteral("EUR=1.00"), u',', u'.');
        QCOMPARE(english.ToStringList(), (QStringList{"EUR=1.00", "USD=1.25", "JPY=185.31"}));
        const TRateList german =
            MakeRateList("USD=1.2345\n", QStringLiteral("EUR=1,00"), u'.', u',');
        QCOMPARE(german.ToStringList(), (QStringList{"EUR=1,00", "USD=1,2345"}));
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
        double read = -1;
        QCOMPARE(ErrorOf([&] { read = GetRate(Rates, code, u'.'); }), error);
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
        QTest::newRow("divide first, then multiply") << "usd"
                                                     << "AAA" << 10.0 << 2.5 << "";
        QTest::newRow("same currency") << "AAA"
                                       << "AAA" << 3.0 << 3.0 << "";
        QTest::newRow("zero source rate")
            << "ZERO"
            << "EUR" << 5.0 << 0.0 << "Floating point division by zero";
        QTest::newRow("zero source rate and amount")
            << "ZERO"
            << "EUR" << 0.0 << 0.0 << "Invalid floating point operation";
        QTest::newRow("zero target rate") << "EUR"
                                          << "ZERO" << 5.0 << 0.0 << "";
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

    void looksLikeRateFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rates");
        QTest::newRow("rate lines") << QByteArray("USD=1.1415\r\nJPY=185.31\r\n") << true;
        QTest::newRow("comma decimal") << QByteArray("USD=1,1415") << true;
        QTest::newRow("one good line among others") << QByteArray("junk\nUSD=2\n") << true;
        QTest::newRow("captive portal page")
            << QByteArray("<html><body>Please log in</body></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no name") << QByteArray("=5") << false;
        QTest::newRow("value is no number") << QByteArray("USD=abc") << false;
    }
    void looksLikeRateFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rates);
        QCOMPARE(LooksLikeRateFile(bytes), rates);
    }
};

QTEST_GUILESS_MAIN(TestRates)
#include "test_rates.moc"
