/*
 * Checks the way from a currency code to its row, and from there to the description, the picker
 * text and the coin. Rows 0 to CurrencyCount - 1 belong to the catalogue, and a code outside it
 * gets a row from CurrencyCount up to but not including CurrencyRowCount(). The tables of test
 * rows cover odd spellings and foreign codes, while a loop over the catalogue checks that each
 * code leads back to its own row.
 */
#include "data/U_Data.h"

#include <QtTest>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("longer than a code") << "EURO" << -1;
        QTest::newRow("non-ASCII letter is not folded") << QString::fromUtf8("usÐ") << -1;
    }
    void index()
    {
        QFETCH(QString, code);
        QFETCH(int, index);
        // The table writes -1 because the unknown row's number comes from a function; it is put in
        // here, when the test runs.
        QCOMPARE(GetCurrencyIndex(code), index < 0 ? UnknownCurrencyRow() : index);
    }

    // Codes beyond the catalogue have rows of their own, named by ISO 4217,
    // with the neutral coin; so has a code nobody knows, which shows itself.
    void codesBeyondTheCatalogue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Brazilian real") << "BRL"
                                        << "BRL Brazilian Real";
        // The name is found whatever the case, but the entry shows the code as it was typed.
        QTest::newRow("lower case") << "inr"
                                    << "inr Indian Rupee";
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
        QVERIFY(row >= CurrencyCount && row < CurrencyRowCount());
        QCOMPARE(CurrencyEntryText(code), entry);
        QCOMPARE(CoinOfRow(row), TCoin::Neutral);
    }

    // The catalogue's own names win over the ISO list's for its codes.
    void catalogueNamesWin()
    {
        QCOMPARE(CurrencyEntryText(u"HRK"), QStringLiteral("HRK Croatian Kuna"));
        QCOMPARE(CurrencyEntryText(u"CNY"), QStringLiteral("CNY Yuan Renminbi"));
        QCOMPARE(CurrencyEntryText(u"EUR"), QStringLiteral("EUR Euro"));
    }

    void englishDescriptions()
    {
        QCOMPARE(GetCurrencyDescription(1), QStringLiteral("United States Dollar"));
        QCOMPARE(GetCurrencyDescription(35), QStringLiteral("South African Rand"));
    }

    void everyCodeFindsItsOwnRow()
    {
        // A code entered twice would fail here, since the lookup gives one row for it and the
        // other row would not match.
        for (int i = 0; i < CurrencyCount; ++i)
            QCOMPARE(GetCurrencyIndex(QString::fromLatin1(CurrencyDescriptions()[i].Code)), i);
    }

    void signedCoinsOnTheirRows()
    {
        QCOMPARE(CoinOfRow(0), TCoin::Euro);
        QCOMPARE(CoinOfRow(1), TCoin::Dollar);
        QCOMPARE(CoinOfRow(2), TCoin::Yen);
        QCOMPARE(CoinOfRow(7), TCoin::Pound);
        QCOMPARE(CoinOfRow(24), TCoin::Plain);
        QCOMPARE(CoinOfRow(CurrencyCount - 1), TCoin::Plain);
        // Neutral is kept apart from Plain: Plain appears on rows of the catalogue, Neutral on
        // rows beyond it.
        QCOMPARE(CoinOfRow(UnknownCurrencyRow()), TCoin::Neutral);
    }
};

// No window is needed, so the test runs with a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
