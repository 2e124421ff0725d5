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
        QTest::newRow("unknown code") << "XAU" << 0;
        QTest::newRow("empty code") << "" << 0;
        QTest::newRow("longer than a code") << "EURO" << 0;
        QTest::newRow("non-ASCII letter is not folded") << QString::fromUtf8("usÐ") << 0;
    }
    void index()
    {
        QFETCH(QString, code);
        QFETCH(int, index);
        QCOMPARE(GetCurrencyIndex(code), index);
    }

    void englishDescriptions()
    {
        QCOMPARE(GetCurrencyDescription(1), QStringLiteral("United States Dollar"));
        QCOMPARE(GetCurrencyDescription(35), QStringLiteral("South African Rand"));
    }

    void everyCodeFindsItsOwnRow()
    {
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
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
