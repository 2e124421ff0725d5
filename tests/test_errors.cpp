// What the error box shows for an error's message.

#include "core/U_Errors.h"

#include <QtTest>

class TestErrors : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "Bad value"
                                                 << "Bad value.";
        QTest::newRow("digit gets a full stop") << "Error 5"
                                                << "Error 5.";
        QTest::newRow("colon sorts after the stop") << "Reason:"
                                                    << "Reason:.";
        QTest::newRow("quote sorts before the stop") << "'x' is bad'"
                                                     << "'x' is bad'";
        QTest::newRow("full stop stays") << "Done."
                                         << "Done.";
        QTest::newRow("exclamation mark stays") << "No rates!"
                                                << "No rates!";
        QTest::newRow("closing bracket stays") << "(x)"
                                               << "(x)";
        QTest::newRow("blank stays") << "x "
                                     << "x ";
        QTest::newRow("non-ASCII letter")
            << QString::fromUtf8("Kurs ä") << QString::fromUtf8("Kurs ä.");
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
