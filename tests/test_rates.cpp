#include "main/U_DateTime.h"
#include "main/U_Errors.h"
#include "main/U_Format.h"
#include "main/U_Rates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The message of the error a call raises, or "" when it raises none.
template <class F>
QString ErrorOf(F &&call)
{
    try {
        call();
    } catch (const TError &e) {
        return e.Message();
    }
    return QString();
}

const TRateList Rates = {
    QStringLiteral("EUR=1.00"), QStringLiteral("usd=2"),     QStringLiteral("AAA=0.5"),
    QStringLiteral("USD=99"),   QStringLiteral("NOEQUALS"),  QStringLiteral("BAD=1,5"),
    QStringLiteral("ZERO=0"),   QStringLiteral("HUGE=1e300"),
};

}  // namespace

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
        QTest::newRow("zero byte ends the text") << QByteArray("A\nB\0C\nD", 7) << QStringList{"A", "B"};
        QTest::newRow("no byte-order mark is recognised")
            << QByteArray("\xEF\xBB\xBFUSD=1") << QStringList{QString::fromLatin1("\xEF\xBB\xBFUSD=1")};
        QTest::newRow("8-bit text stays byte for byte")
            << QByteArray("K\xE4se=1") << QStringList{QString::fromLatin1("K\xE4se=1")};
    }
    void splitLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitLines(bytes), lines);
    }

    void numberForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "1.25" << "." << true << 1.25;
        QTest::newRow("blanks around") << "  1.25  " << "." << true << 1.25;
        QTest::newRow("plus sign") << "+2" << "." << true << 2.0;
        QTest::newRow("minus sign") << "-2" << "." << true << -2.0;
        QTest::newRow("no digits after the separator") << "5." << "." << true << 5.0;
        QTest::newRow("no digits before the separator") << ".5" << "." << true << 0.5;
        QTest::newRow("the separator alone") << "." << "." << true << 0.0;
        QTest::newRow("exponent") << "1e3" << "." << true << 1000.0;
        QTest::newRow("signed exponent") << "25E-1" << "." << true << 2.5;
        QTest::newRow("exponent without digits") << "7e" << "." << true << 7.0;
        QTest::newRow("comma separator") << "1,2345" << "," << true << 1.2345;
        QTest::newRow("underflow reads as 0") << "1e-99999" << "." << true << 0.0;
        QTest::newRow("the other separator") << "1,25" << "." << false << 0.0;
        QTest::newRow("empty") << "" << "." << false << 0.0;
        QTest::newRow("blanks only") << "   " << "." << false << 0.0;
        QTest::newRow("lone sign") << "-" << "." << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << "." << false << 0.0;
        QTest::newRow("tab before") << "\t1" << "." << false << 0.0;
        QTest::newRow("two separators") << "1.2.3" << "." << false << 0.0;
        QTest::newRow("letters") << "abc" << "." << false << 0.0;
        QTest::newRow("thousands separator") << "1,000.5" << "." << false << 0.0;
        QTest::newRow("overflow") << "1e99999" << "." << false << 0.0;
        QTest::newRow("infinity is no number") << "inf" << "." << false << 0.0;
    }
    void numberForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, valid);
        QFETCH(double, value);
        long double read = -1;
        QCOMPARE(TryTextToFloat(text, separator.front(), read), valid);
        if (valid)
            QCOMPARE(double(read), value);
    }

    void rateTableFromFile()
    {
        const TRateList english =
            MakeRateList("USD=1,25\r\nJPY=185.31\r\n", QStringLiteral("EUR=1.00"), u',', u'.');
        QCOMPARE(english, (QStringList{"EUR=1.00", "USD=1.25", "JPY=185.31"}));
        const TRateList german =
            MakeRateList("USD=1.2345\n", QStringLiteral("EUR=1,00"), u'.', u',');
        QCOMPARE(german, (QStringList{"EUR=1,00", "USD=1,2345"}));
        QCOMPARE(MakeRateList("", QStringLiteral("EUR=1.00"), u',', u'.'), QStringList{"EUR=1.00"});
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
        QTest::newRow("a line without = has no name") << "NOEQUALS" << 0.0
                                                       << "'' is not a valid floating point value";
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
        QTest::newRow("divide first, then multiply") << "usd" << "AAA" << 10.0 << 2.5 << "";
        QTest::newRow("same currency") << "AAA" << "AAA" << 3.0 << 3.0 << "";
        QTest::newRow("zero source rate") << "ZERO" << "EUR" << 5.0 << 0.0
                                          << "Floating point division by zero";
        QTest::newRow("zero source rate and amount")
            << "ZERO" << "EUR" << 0.0 << 0.0 << "Invalid floating point operation";
        QTest::newRow("zero target rate") << "EUR" << "ZERO" << 5.0 << 0.0 << "";
        QTest::newRow("result beyond a double") << "AAA" << "HUGE" << 1e10 << 0.0
                                                << "Floating point overflow";
        QTest::newRow("unknown source") << "XAU" << "EUR" << 1.0 << 0.0
                                        << "'' is not a valid floating point value";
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

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "Bad value" << "Bad value.";
        QTest::newRow("digit gets a full stop") << "Error 5" << "Error 5.";
        QTest::newRow("colon sorts after the stop") << "Reason:" << "Reason:.";
        QTest::newRow("quote sorts before the stop") << "'x' is bad'" << "'x' is bad'";
        QTest::newRow("full stop stays") << "Done." << "Done.";
        QTest::newRow("exclamation mark stays") << "No rates!" << "No rates!";
        QTest::newRow("closing bracket stays") << "(x)" << "(x)";
        QTest::newRow("blank stays") << "x " << "x ";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("Kurs ä") << QString::fromUtf8("Kurs ä.");
        QTest::newRow("empty stays empty") << "" << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void fileDate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rates.dat"));
        QCOMPARE(GetFileDate(path), 0.0);  // missing
        QCOMPARE(GetFileDate(dir.path()), 0.0);  // a folder

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        auto dateOf = [&](const QDateTime &modified) {
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            return QDateTimeFromDateTime(GetFileDate(path));
        };
        // The tests run with TZ=UTC, so local time is universal time.
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 1, 500), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC));
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC));
        QCOMPARE(GetFileDate(path) > 0, true);
        dateOf(QDateTime(QDate(1979, 12, 31), QTime(23, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0);  // before file-system dates begin
        dateOf(QDateTime(QDate(2108, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0);
    }

    void dateTimeRoundTrip()
    {
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0), Qt::UTC)), 2.75);
        const QDateTime at(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC);
        QCOMPARE(QDateTimeFromDateTime(DateTimeFromQDateTime(at)), at);
    }

    void eightHourRule()
    {
        const TDateTime file = DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(8, 0), Qt::UTC));
        auto at = [](int hour, int minute) {
            return DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(hour, minute), Qt::UTC));
        };
        QVERIFY(!IsOlderThanEightHours(file, at(15, 59)));
        QVERIFY(!IsOlderThanEightHours(file, at(16, 0)));
        QVERIFY(IsOlderThanEightHours(file, at(16, 1)));
        QVERIFY(IsOlderThanEightHours(0, at(0, 0)));  // no file
    }

    // The update label's date: the locale's short date with a four-digit
    // year (the date 0 is 30 December 1899, not a 1999), then the long time
    // unless it is exactly midnight.
    void updateLabelDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QDateTime none(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        const QDateTime midnight(QDate(2026, 7, 6), QTime(0, 0), Qt::UTC);
        const QDateTime afternoon(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC);
        const QDateTime lastCentury(QDate(1999, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("en_US no file") << us << none << "12/30/1899";
        QTest::newRow("en_US midnight") << us << midnight << "7/6/2026";
        QTest::newRow("en_US afternoon") << us << afternoon << "7/6/2026 4:00:02 PM";
        QTest::newRow("en_US 1999") << us << lastCentury << "12/30/1999";
        QTest::newRow("en_GB no file") << gb << none << "30/12/1899";
        QTest::newRow("en_GB afternoon") << gb << afternoon << "06/07/2026 16:00:02";
        QTest::newRow("de_DE no file") << german << none << "30.12.1899";
        QTest::newRow("de_DE afternoon") << german << afternoon << "06.07.2026 16:00:02";
        QTest::newRow("de_DE 1999") << german << lastCentury << "30.12.1999";
        // The time zone goes with the brackets and blanks around it; quoted
        // text stays.
        QTest::newRow("ca_ES") << QLocale(QLocale::Catalan, QLocale::Spain) << afternoon
                               << "6/7/2026 16:00:02";
        QTest::newRow("yue_HK") << QLocale(QLocale::Cantonese, QLocale::HongKong) << afternoon
                                << "2026/7/6 \u4e0b\u53484:00:02";
        QTest::newRow("bg_BG") << QLocale(QLocale::Bulgarian, QLocale::Bulgaria) << afternoon
                               << "6.07.2026 \u0433. 16:00:02 \u0447.";
    }
    void updateLabelDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(FormatFileDate(DateTimeFromQDateTime(at), locale), text);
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
