#include "TestConfig.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// Starts the built program itself, as a user would, in a folder of its own.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void startsAndStaysUpWithItsRateFile()
    {
        TProgramFolder folder;
        QVERIFY(QFile::copy(QStringLiteral(VALLUMO_ENGLISH_EXE), folder.ExecutablePath()));
        QFile::setPermissions(folder.ExecutablePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray rates = ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES));
        QVERIFY(!rates.isEmpty());
        folder.WriteRates(rates);
        // Fresh rate and banner files: the program has no reason to go online.
        const QDateTime now = QDateTime::currentDateTime();
        TProgramFolder::SetFileTime(folder.RateFile(), now);
        QVERIFY(QFile::copy(QStringLiteral(VALLUMO_TEST_DATA "/banner.png"),
                            folder.FilePath(QStringLiteral("Vallumo.dat"))));
        QFile::setPermissions(folder.FilePath(QStringLiteral("Vallumo.dat")),
                              QFile::ReadOwner | QFile::WriteOwner);
        TProgramFolder::SetFileTime(folder.FilePath(QStringLiteral("Vallumo.dat")), now);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(folder.ExecutablePath(), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // Give it time to run its whole start-up and settle in its event loop.
        QVERIFY2(!program.waitForFinished(2500), program.readAll().constData());
        QCOMPARE(program.state(), QProcess::Running);

        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        QCOMPARE(ReadWholeFile(folder.RateFile()), rates);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
