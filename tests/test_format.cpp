// Reading numbers in the rate file's number form.

#include "core/U_Format.h"

#include <QtTest>

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void numberForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "1.25"
                               << "." << true << 1.25;
        QTest::newRow("blanks around") << "  1.25  "
                                       << "." << true << 1.25;
        QTest::newRow("plus sign") << "+2"
                                   << "." << true << 2.0;
        QTest::newRow("minus sign") << "-2"
                                    << "." << true << -2.0;
        QTest::newRow("no digits after the separator") << "5."
                                                       << "." << true << 5.0;
        QTest::newRow("no digits before the separator") << ".5"
                                                        << "." << true << 0.5;
        QTest::newRow("the separator alone") << "."
                                             << "." << true << 0.0;
        QTest::newRow("exponent") << "1e3"
                                  << "." << true << 1000.0;
        QTest::newRow("signed exponent") << "25E-1"
                                         << "." << true << 2.5;
        QTest::newRow("exponent without digits") << "7e"
                                                 << "." << true << 7.0;
        QTest::newRow("comma separator") << "1,2345"
                                         << "," << true << 1.2345;
        QTest::newRow("underflow reads as 0") << "1e-99999"
                                              << "." << true << 0.0;
        QTest::newRow("the other separator") << "1,25"
                                             << "." << false << 0.0;
        QTest::newRow("empty") << ""
                               << "." << false << 0.0;
        QTest::newRow("blanks only") << "   "
                                     << "." << false << 0.0;
        QTest::newRow("lone sign") << "-"
                                   << "." << false << 0.0;
        QTest::newRow("blank inside") << "1 2"
                                      << "." << false << 0.0;
        QTest::newRow("tab before") << "\t1"
                                    << "." << false << 0.0;
        QTest::newRow("two separators") << "1.2.3"
                                        << "." << false << 0.0;
        QTest::newRow("letters") << "abc"
                                 << "." << false << 0.0;
        QTest::newRow("thousands separator") << "1,000.5"
                                             << "." << false << 0.0;
        QTest::newRow("overflow") << "1e99999"
                                  << "." << false << 0.0;
        QTest::newRow("infinity is no number") << "inf"
                                               << "." << false << 0.0;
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
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
