// Whole numbers in the counter's form: decimal or hexadecimal, signed 32-bit.

#include "core/U_Errors.h"
#include "core/U_Integer.h"

#include <QtTest>

// Checks text-to-integer conversion through a table of accepted and rejected spellings. Qt Test
// runs integerText once for each row that integerText_data adds, and each text goes first to
// TryStrToInt, which reports failure by its result. Rejected texts then go to StrToInt as well,
// which must throw TError for them.
class TestInteger : public QObject
{
    Q_OBJECT

private slots:
    void integerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "42" << true << 42;
        QTest::newRow("leading blanks and sign") << "  -17" << true << -17;
        QTest::newRow("plus sign") << "+8" << true << 8;
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("x hex") << "x1f" << true << 31;
        QTest::newRow("0X hex") << "0X7fffffff" << true << 2147483647;
        QTest::newRow("negative hex") << "-$10" << true << -16;
        // Eight hex digits fill the 32-bit pattern, so all ones reads as -1 in two's complement,
        // not as an overflow.
        QTest::newRow("hex uses all 32 bits") << "$FFFFFFFF" << true << -1;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int before the minus is
        // applied.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("leading zeros") << "000000000000012" << true << 12;
        // From here on the 0 is only a filler: integerText compares the value for valid rows
        // alone.
        QTest::newRow("blank after the digits") << "12 " << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("two signs") << "--1" << false << 0;
        QTest::newRow("blank after the sign") << "- 1" << false << 0;
        QTest::newRow("prefix without digits") << "0x" << false << 0;
        QTest::newRow("decimal fraction") << "1.5" << false << 0;
        QTest::newRow("hex digit in decimal") << "1F" << false << 0;
        QTest::newRow("tab before") << "\t1" << false << 0;
        QTest::newRow("decimal overflow") << "2147483648" << false << 0;
        // Needs 33 bits, one more than the row of eight F digits.
        QTest::newRow("hex overflow") << "$100000000" << false << 0;
    }

    void integerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        std::int32_t read = 0;
        // A mismatch returns from the test here, so the branches below run only when the verdict
        // was right.
        QCOMPARE(TryStrToInt(text, read), valid);
        if (valid)
            QCOMPARE(read, value);
        else
            QVERIFY_THROWS_EXCEPTION(TError, StrToInt(text));
    }
};

QTEST_GUILESS_MAIN(TestInteger)
#include "test_integer.moc"
