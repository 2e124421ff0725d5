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

namespace {

// Starts the loopback build of the program against the server, from another
// working directory, and waits for the line it writes when its main window
// first appears; empty when no window appeared in time. The settings add to
// its environment.
QByteArray StartAndWaitForWindow(const TTestHttpServer &server, const QString &workingFolder,
                                 int waitMilliseconds,
                                 const QProcessEnvironment &settings = QProcessEnvironment())
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), server.Url());
    environment.insert(settings);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingFolder);
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(QStringLiteral(VALLUMO_LOOPBACK_EXE), {});
    if (!program.waitForStarted(5000))
        return QByteArray();
    const QDeadlineTimer deadline(waitMilliseconds);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(200);
    return program.canReadLine() ? program.readLine().trimmed() : QByteArray();
}

// Lays a rate file two days old beside the loopback build; returns its path.
QString LayStaleRates(const QByteArray &contents)
{
    const QString folder = QFileInfo(QStringLiteral(VALLUMO_LOOPBACK_EXE)).absolutePath();
    const QString rateFile = folder + QStringLiteral("/rates.dat");
    QFile stale(rateFile);
    if (!stale.open(QIODevice::WriteOnly | QIODevice::Truncate) || stale.write(contents) < 0)
        qFatal("cannot write %s", qPrintable(rateFile));
    stale.close();
    TProgramFolder::SetFileTime(rateFile, QDateTime::currentDateTime().addDays(-2));
    return rateFile;
}

} // namespace

// Starts the whole program (a build of it that fetches from a loopback
// server) and watches what it fetches and shows.
class TestProgramRefresh : public QObject
{
    Q_OBJECT

private slots:
    void staleRatesAreFetchedBeforeTheWindowAppears();
    void windowAppearsWhenNothingAnswers();
    void feedGivesTodaysRates_data();
    void feedGivesTodaysRates();
};

void TestProgramRefresh::staleRatesAreFetchedBeforeTheWindowAppears()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    server.Start();
    const QString rateFile = LayStaleRates("JPY=160.5\r\n");
    // Started from elsewhere, it must still use the file beside itself.
    QTemporaryDir elsewhere;

    const QByteArray shown = StartAndWaitForWindow(server, elsewhere.path(), 20000);
    QVERIFY2(!shown.isEmpty(), "the main window never appeared");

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

// A server that takes every request and never answers: the program gives
// up on its whole online refresh after about 15 s, asks for nothing more
// once the rates found no answer, and opens its window with the old rates.
void TestProgramRefresh::windowAppearsWhenNothingAnswers()
{
    TTestHttpServer server;
    for (const char *path :
         {"/ezb/c_rates.php", "/banner/banners/count.txt", "/banner/banners/1.png"})
        server.Server().Get(path, TestRoutes::Route(server, QStringLiteral("/stall")));
    server.Start();
    const QByteArray old = "JPY=160.5\r\n";
    const QString rateFile = LayStaleRates(old);
    QTemporaryDir elsewhere;

    // Without the deadline this start took 50 s.
    const QByteArray shown = StartAndWaitForWindow(server, elsewhere.path(), 40000);
    QVERIFY2(!shown.isEmpty(), "the main window never appeared");

    QCOMPARE(server.RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});
    QCOMPARE(ReadWholeFile(rateFile), old);
    QVERIFY2(shown.startsWith("shown|JPY "), shown.constData());
}

void TestProgramRefresh::feedGivesTodaysRates_data()
{
    QTest::addColumn<bool>("https");

    QTest::newRow("over http") << false;
    QTest::newRow("over https from an authority the test build trusts") << true;
}

// Started with a stale rate file against a server of the central bank's
// daily feed, the program writes the feed's rates and converts at them.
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
    const QString rateFile = LayStaleRates("USD=2.5\r\nJPY=160.5\r\n");
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("VALLUMO_TEST_RATES_URL"),
                    server->Url() + QStringLiteral("/stats/eurofxref/eurofxref-daily.xml"));
    if (https)
        settings.insert(QStringLiteral("VALLUMO_TEST_CA_FILE"),
                        authority.WritePem(keys.filePath(QStringLiteral("authority.pem"))));
    QTemporaryDir elsewhere;

    const QByteArray shown = StartAndWaitForWindow(*server, elsewhere.path(), 20000, settings);

    QVERIFY2(!shown.isEmpty(), "the main window never appeared");
    QCOMPARE(ReadWholeFile(rateFile), TestFeeds::DailyRates());
    // 1.00 EUR in the first field converts at the feed's dollar rate.
    const QList<QByteArray> fields = shown.split('|');
    QCOMPARE(fields.size(), 4);
    QVERIFY2(fields[1].startsWith("USD "), fields[1].constData());
    QCOMPARE(fields[2], QByteArray("1.14"));
    const QDate fetched = QFileInfo(rateFile).lastModified().date();
    const QString date =
        FormatFileDate(DateTimeFromQDateTime(QDateTime(fetched, QTime(0, 0), Qt::UTC)), QLocale());
    QVERIFY2(QString::fromUtf8(fields[3]).contains(date), fields[3].constData());
}

QTEST_MAIN(TestProgramRefresh)
#include "test_program_refresh.moc"
