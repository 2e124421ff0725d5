#include "TestConfig.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// Starts the whole program (a build of it that fetches from a loopback
// server) and watches what it fetches and shows.
class TestProgramRefresh : public QObject
{
    Q_OBJECT

private slots:
    void staleRatesAreFetchedBeforeTheWindowAppears();
};

void TestProgramRefresh::staleRatesAreFetchedBeforeTheWindowAppears()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    server.Start();

    const QString folder = QFileInfo(QStringLiteral(VALLUMO_LOOPBACK_EXE)).absolutePath();
    const QString rateFile = folder + QStringLiteral("/rates.dat");
    {
        QFile stale(rateFile);
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("JPY=160.5\r\n");
    }
    TProgramFolder::SetFileTime(rateFile, QDateTime::currentDateTime().addDays(-2));
    // Started from elsewhere, it must still use the file beside itself.
    QTemporaryDir elsewhere;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), server.Url());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(elsewhere.path());
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(QStringLiteral(VALLUMO_LOOPBACK_EXE), {});
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));

    QByteArray shown;
    const QDeadlineTimer deadline(20000);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(200);
    QVERIFY2(program.canReadLine(), "the main window never appeared");
    shown = program.readLine().trimmed();

    QVERIFY(server.RequestedPaths().contains(QStringLiteral("/ezb/c_rates.php")));
    QCOMPARE(ReadWholeFile(rateFile), TestRoutes::RatesBody);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // When the window appeared it showed the fetched rates: the file's first
    // currency in the second picker, one euro in it, and the fetch's date.
    const QList<QByteArray> fields = shown.split('|');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[0], QByteArray("shown"));
    QVERIFY2(fields[1].startsWith("USD "), fields[1].constData());
    QCOMPARE(fields[2], QByteArray("1.08"));
    const QDate fetched = QFileInfo(rateFile).lastModified().date();
    // The date alone, as the label writes it (a time of exactly midnight
    // adds none).
    const QString date =
        FormatFileDate(DateTimeFromQDateTime(QDateTime(fetched, QTime(0, 0), Qt::UTC)), QLocale());
    QVERIFY2(QString::fromUtf8(fields[3]).contains(date), fields[3].constData());
}

QTEST_MAIN(TestProgramRefresh)
#include "test_program_refresh.moc"
