/*
 * Checks the currency lookups against fixed tables: a code leads to a row, and the row to a name,
 * a coin and, by code, the countries using it. Qt Test pairs each slot with the `_data` slot of
 * the same name and runs it once per row built there. Rows below `CurrencyCount` are the
 * catalogue, whose positions are pinned here; other codes get rows from `CurrencyCount` up. The
 * tests share no state, so their order does not matter.
 */
#include "data/U_Data.h"

#include <QtTest>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Column names and types must match the `QFETCH` calls in `index()`, since Qt Test looks them
    // up by string at run time.
    void index_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index");
        QTest::newRow("euro") << "EUR" << 0;
        QTest::newRow("lower case") << "usd" << 1;
        QTest::newRow("mixed case") << "Usd" << 1;
        QTest::newRow("pound at its own row") << "GBP" << 7;
        QTest::newRow("last row") << "ZAR" << 35;
        // -1: the unknown code's row, never the euro's.
        QTest::newRow("code nobody knows") << "QQQ" << -1;
        QTest::newRow("empty code") << "" << -1;
        // Starts with "EUR" but must not match row 0: the whole text counts, not its first three
        // letters.
        QTest::newRow("longer than a code") << "EURO" << -1;
        // Ð (U+00D0) looks like D but is another character, so this must not land on the dollar's
        // row 1.
        QTest::newRow("non-ASCII letter is not folded") << QString::fromUtf8("usÐ") << -1;
    }
    void index()
    {
        QFETCH(QString, code);
        QFETCH(int, index);
        // A negative index stands for a row whose number the table does not fix: "QQQ" with -1 is
        // compared with `UnknownCurrencyRow()`, "GBP" with plain 7.
        QCOMPARE(GetCurrencyIndex(code), index < 0 ? UnknownCurrencyRow() : index);
    }

    // Codes beyond the catalogue have rows of their own, named as people say
    // them (not "NGN Naira"), with the neutral coin; so has a code nobody
    // knows, which shows itself.
    void codesBeyondTheCatalogue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Brazilian real") << "BRL"
                                        << "BRL Brazilian Real";
        // Lookup ignores case, but the entry repeats the code as it was typed: "inr", not "INR".
        QTest::newRow("lower case") << "inr"
                                    << "inr Indian Rupee";
        QTest::newRow("Nigerian naira") << "NGN"
                                        << "NGN Nigerian Naira";
        QTest::newRow("Vietnamese dong") << "VND"
                                         << "VND Vietnamese Dong";
        QTest::newRow("Uruguayan peso") << "UYU"
                                        << "UYU Uruguayan Peso";
        QTest::newRow("historic code") << "DEM"
                                       << "DEM German Mark";
        QTest::newRow("gold") << "XAU"
                              << "XAU Gold";
        QTest::newRow("unknown code") << "QQQ"
                                      << "QQQ";
        QTest::newRow("not a code") << "EURO"
                                    << "EURO";
    }
    void codesBeyondTheCatalogue()
    {
        QFETCH(QString, code);
        QFETCH(QString, entry);
        const int row = GetCurrencyIndex(code);
        // Holds for the unknown code's row as well, which "QQQ" reaches. A failure ends the slot
        // here, so no row outside the range is passed on to `CoinOfRow`.
        QVERIFY(row >= CurrencyCount && row < CurrencyRowCount());
        QCOMPARE(CurrencyEntryText(code), entry);
        QCOMPARE(CoinOfRow(row), TCoin::Neutral);
    }

    // The catalogue's rows are named as every other code, in the words
    // people use, and keep their places.
    void catalogueNames_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entry");
        QTest::newRow("euro") << 0 << "EUR Euro";
        QTest::newRow("US dollar") << 1 << "USD US Dollar";
        QTest::newRow("pound") << 7 << "GBP British Pound";
        QTest::newRow("historic code") << 3 << "CYP Cypriot Pound";
        QTest::newRow("Australian dollar") << 24 << "AUD Australian Dollar";
        QTest::newRow("yuan") << 26 << "CNY Chinese Yuan";
        QTest::newRow("Philippine peso") << 32 << "PHP Philippine Peso";
        QTest::newRow("last row") << 35 << "ZAR South African Rand";
    }
    void catalogueNames()
    {
        QFETCH(int, row);
        QFETCH(QString, entry);
        // The code is read from the table by position, so a moved row shows up as a wrong entry
        // below.
        const QString code = QString::fromLatin1(CurrencyDescriptions()[row].Code);
        QCOMPARE(GetCurrencyIndex(code), row);
        QCOMPARE(CurrencyEntryText(code), entry);
        // The text built from the row must equal the one found by code: for row 7, "GBP" + space +
        // "British Pound".
        QCOMPARE(code + u' ' + GetCurrencyDescription(row), entry);
    }

    // Every catalogue row has a name: none shows its code alone.
    void everyCatalogueRowNamed()
    {
        for (const TCurrencyDescription &row : CurrencyDescriptions())
            QVERIFY2(!row.Description.isEmpty(), row.Code);
    }

    // The countries that use a currency: today's, else those where it was;
    // none for a code of no country or nobody's.
    void countries_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("regions");
        QTest::newRow("one country") << "PHP" << QStringList{"PH"};
        // List comparison minds the order, so CH has to come before LI.
        QTest::newRow("two") << "CHF" << QStringList{"CH", "LI"};
        QTest::newRow("in use nowhere now") << "CYP" << QStringList{"CY"};
        QTest::newRow("lower case") << "ngn" << QStringList{"NG"};
        QTest::newRow("gold") << "XAU" << QStringList{};
        QTest::newRow("nobody's") << "QQQ" << QStringList{};
        QTest::newRow("not a code") << "EURO" << QStringList{};
    }
    void countries()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, regions);
        QStringList got;
        // With no countries the body never runs, and the comparison after the loop alone decides.
        for (const TCurrencyCountry &country : CurrencyCountries(code)) {
            got.append(country.Region);
            QVERIFY(!country.Name.isEmpty());
            QCOMPARE(country.Name, country.English); // the English edition
        }
        QCOMPARE(got, regions);
    }

    void countriesInEnglish()
    {
        const QList<TCurrencyCountry> philippines = CurrencyCountries(u"PHP");
        // Must come before `first()`, which needs a list that is not empty.
        QCOMPARE(philippines.size(), 1);
        QCOMPARE(philippines.first().English, QStringLiteral("Philippines"));
        QStringList euro;
        // Membership alone is tested, so the order and the other countries may change freely.
        for (const TCurrencyCountry &country : CurrencyCountries(u"EUR"))
            euro.append(country.English);
        QVERIFY(euro.contains(QStringLiteral("Germany")));
        QVERIFY(euro.contains(QStringLiteral("Croatia")));         // the kuna's country since 2023
        QVERIFY(!euro.contains(QStringLiteral("European Union"))); // no country
    }

    void everyCodeFindsItsOwnRow()
    {
        // Also rules out duplicates: a code listed at two rows gets one answer, which cannot equal
        // both.
        for (int i = 0; i < CurrencyCount; ++i)
            QCOMPARE(GetCurrencyIndex(QString::fromLatin1(CurrencyDescriptions()[i].Code)), i);
    }

    void signedCoinsOnTheirRows()
    {
        QCOMPARE(CoinOfRow(0), TCoin::Euro);
        QCOMPARE(CoinOfRow(1), TCoin::Dollar);
        QCOMPARE(CoinOfRow(2), TCoin::Yen);
        QCOMPARE(CoinOfRow(7), TCoin::Pound);
        // The Australian dollar: a dollar by name, yet without the `Dollar` coin of row 1.
        QCOMPARE(CoinOfRow(24), TCoin::Plain);
        QCOMPARE(CoinOfRow(CurrencyCount - 1), TCoin::Plain);
        // `Neutral` marks rows outside the catalogue, while catalogue rows without a sign of their
        // own, such as 24, give `Plain`.
        QCOMPARE(CoinOfRow(UnknownCurrencyRow()), TCoin::Neutral);
    }
};

// Runs under a `QCoreApplication`, so nothing in these tests may need widgets or a display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
