#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"
#include "TestTls.h"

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
    void feedGivesTodaysRates_data();
    void feedGivesTodaysRates();
};

namespace {

// What the program reported when its main window first appeared: the second
// picker's entry, the second amount and the update label. Empty when the
// window never appeared.
QList<QByteArray> RunUntilShown(const QProcessEnvironment &settings)
{
    QTemporaryDir elsewhere;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(settings);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(elsewhere.path());
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(QStringLiteral(VALLUMO_LOOPBACK_EXE), {});
    if (!program.waitForStarted(5000))
        return {};
    const QDeadlineTimer deadline(20000);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(200);
    if (!program.canReadLine())
        return {};
    const QList<QByteArray> fields = program.readLine().trimmed().split('|');
    return fields.value(0) == "shown" ? fields.mid(1) : QList<QByteArray>();
}

} // namespace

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
    const QString date = QLocale().toString(fetched, QLocale::ShortFormat);
    QVERIFY2(QString::fromUtf8(fields[3]).contains(date), fields[3].constData());
}

void TestProgramRefresh::feedGivesTodaysRates_data()
{
    QTest::addColumn<bool>("https");

    QTest::newRow("over http") << false;
    QTest::newRow("over https from an authority the test build trusts") << true;
}

void TestProgramRefresh::feedGivesTodaysRates()
{
    QFETCH(bool, https);
    const TTestAuthority authority;
    QTemporaryDir keys;
    std::unique_ptr<TTestHttpServer> server =
        https ? std::make_unique<TTestHttpServer>(authority.Issue())
              : std::make_unique<TTestHttpServer>();
    const std::string feed = TestFeeds::DailyFeed().toStdString();
    server->Server().Get("/stats/eurofxref/eurofxref-daily.xml",
                         [feed](const httplib::Request &, httplib::Response &response) {
                             response.set_content(feed, "text/xml");
                         });
    server->Start();

    const QString rateFile = QFileInfo(QStringLiteral(VALLUMO_LOOPBACK_EXE)).absolutePath()
                             + QStringLiteral("/rates.dat");
    {
        QFile stale(rateFile);
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("USD=2.5\r\nJPY=160.5\r\n");
    }
    TProgramFolder::SetFileTime(rateFile, QDateTime::currentDateTime().addDays(-2));
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), server->Url());
    settings.insert(QStringLiteral("VALLUMO_TEST_RATES_URL"),
                    server->Url() + QStringLiteral("/stats/eurofxref/eurofxref-daily.xml"));
    if (https)
        settings.insert(QStringLiteral("VALLUMO_TEST_CA_FILE"),
                        authority.WritePem(keys.filePath(QStringLiteral("authority.pem"))));

    const QList<QByteArray> shown = RunUntilShown(settings);

    QCOMPARE(shown.size(), 3);
    QCOMPARE(ReadWholeFile(rateFile), TestFeeds::DailyRates());
    // 1.00 EUR in the first field converts at the feed's dollar rate.
    QVERIFY2(shown[0].startsWith("USD "), shown[0].constData());
    QCOMPARE(shown[1], QByteArray("1.14"));
    const QDate fetched = QFileInfo(rateFile).lastModified().date();
    QVERIFY2(
        QString::fromUtf8(shown[2]).contains(QLocale().toString(fetched, QLocale::ShortFormat)),
        shown[2].constData());
}

QTEST_MAIN(TestProgramRefresh)
#include "test_program_refresh.moc"
