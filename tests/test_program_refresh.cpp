#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"
#include "TestTls.h"

#include "core/U_RateHistory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

bool CopyProgram(const TProgramFolder &folder)
{
    return QFile::copy(QStringLiteral(VALLUMO_LOOPBACK_EXE), folder.ExecutablePath())
           && QFile::setPermissions(folder.ExecutablePath(),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                        | QFile::ExeOther);
}

// One copy of the loopback build for the starts that need no folder of their
// own: their rate files and banners lie beside it, never in the build tree.
const TProgramFolder &LoopbackCopy()
{
    static const TProgramFolder folder;
    static const bool copied = CopyProgram(folder);
    if (!copied)
        qFatal("cannot copy the loopback build into %s", qPrintable(folder.Path()));
    return folder;
}

// Starts the loopback build of the program against the server, from another
// working directory, and waits for the line it writes when its main window
// first appears; empty when no window appeared in time. The settings add to
// its environment. The line is "shown", the second picker's entry, the
// second amount, the update label, and "curl" when libcurl had been sent for
// by then, separated by "|". The start waits for its whole refresh, as on a
// fast network, unless the settings say otherwise.
//
// With a program given, the program is left running in it once its window
// has appeared; otherwise it is ended.
QByteArray StartAndWaitForWindow(const TTestHttpServer &server, const QString &workingFolder,
                                 int waitMilliseconds,
                                 const QProcessEnvironment &settings = QProcessEnvironment(),
                                 const QString &executable = LoopbackCopy().ExecutablePath(),
                                 QProcess *running = nullptr)
{
    QProcess own;
    QProcess &program = running ? *running : own;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), server.Url());
    environment.insert(QStringLiteral("VALLUMO_TEST_STARTUP_TIME"), QStringLiteral("60000"));
    environment.insert(settings);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingFolder);
    auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(executable, {});
    if (!program.waitForStarted(5000))
        return QByteArray();
    const QDeadlineTimer deadline(waitMilliseconds);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(200);
    const QByteArray line = program.canReadLine() ? program.readLine().trimmed() : QByteArray();
    if (running && !line.isEmpty())
        stop.dismiss();
    return line;
}

// Lays a rate file two days old beside the copy of the loopback build;
// returns its path.
QString LayStaleRates(const QByteArray &contents)
{
    const QString rateFile = LoopbackCopy().RateFile();
    QFile stale(rateFile);
    if (!stale.open(QIODevice::WriteOnly | QIODevice::Truncate) || stale.write(contents) < 0)
        qFatal("cannot write %s", qPrintable(rateFile));
    stale.close();
    TProgramFolder::SetFileTime(rateFile, QDateTime::currentDateTime().addDays(-2));
    return rateFile;
}

// The test build of the program, copied into a folder of the test's own
// (the rate file and the banner file live beside the executable).
void InstallProgram(const TProgramFolder &folder)
{
    QVERIFY(CopyProgram(folder));
}

// The date alone, as the update label writes it (a time of exactly midnight
// adds none).
QString LabelDate(const QDate &date)
{
    return FormatFileDate(DateTimeFromQDateTime(QDateTime(date, QTime(0, 0), Qt::UTC)), QLocale());
}

// The fields of the line the program writes when its window appears.
using TShownLine = QList<QByteArray>;

// Starts a copy of the loopback build with its own per-user data folder
// (and a folder to take as read-only, when given) until its window appears.
TShownLine RunUntilShown(const TTestHttpServer &server, const QString &executable,
                         const QString &dataHome, const QString &readOnlyFolder = QString())
{
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!readOnlyFolder.isEmpty())
        settings.insert(QStringLiteral("VALLUMO_TEST_READONLY_FOLDER"), readOnlyFolder);
    QTemporaryDir elsewhere;
    const QByteArray shown =
        StartAndWaitForWindow(server, elsewhere.path(), 20000, settings, executable);
    if (!FolderEntries(elsewhere.path()).isEmpty())
        qWarning("the program wrote into its working directory");
    return shown.isEmpty() ? TShownLine() : shown.split('|');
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
    void readOnlyProgramFolderRefreshesIntoTheUserStore();
    void startedThroughALinkUsesTheFolderOfTheProgram();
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
    QCOMPARE(fields.size(), 5);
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

// A server that takes every request and never answers, and a refresh that
// would wait for it for ten minutes: the window opens all the same, with
// the old rates, and closing it ends the program at once, leaving the rate
// file as it was and nothing beside it.
void TestProgramRefresh::windowAppearsWhenNothingAnswers()
{
    TTestHttpServer server;
    for (const char *path :
         {"/ezb/c_rates.php", "/banner/banners/count.txt", "/banner/banners/1.png"})
        server.Server().Get(path, TestRoutes::Route(server, QStringLiteral("/stall")));
    server.Start();
    const QByteArray old = "JPY=160.5\r\n";
    const QString rateFile = LayStaleRates(old);
    const QStringList files = FolderEntries(QFileInfo(rateFile).absolutePath());
    QTemporaryDir elsewhere;
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("VALLUMO_TEST_REFRESH_TIME"), QStringLiteral("600000"));
    settings.insert(QStringLiteral("VALLUMO_TEST_STARTUP_TIME"),
                    QString::number(StartUpBudget.count()));
    QProcess program;
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });

    const QByteArray shown = StartAndWaitForWindow(server, elsewhere.path(), 60000, settings,
                                                   LoopbackCopy().ExecutablePath(), &program);
    QVERIFY2(!shown.isEmpty(), "the main window never appeared");
    QVERIFY2(shown.startsWith("shown|JPY "), shown.constData());
    QCOMPARE(program.state(), QProcess::Running);

    // Closing stops the transfer under way: the program ends by its usual
    // path at once, not when the refresh would have given up. The bound is
    // on the test's wait, generous for a busy machine.
    program.write("close\n");
    QVERIFY2(program.waitForFinished(2000), "closing the window did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The rates and, beside them, the UN's table and the bank's history
    // were asked for; the banner waits its turn behind the rates.
    QStringList requested = server.RequestedPaths();
    requested.sort();
    QCOMPARE(requested,
             QStringList({"/ecb/eurofxref-hist-90d.xml", "/ezb/c_rates.php", "/un/rates.xml"}));
    QCOMPARE(ReadWholeFile(rateFile), old);
    QCOMPARE(FolderEntries(QFileInfo(rateFile).absolutePath()), files);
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
    QCOMPARE(fields.size(), 5);
    QVERIFY2(fields[1].startsWith("USD "), fields[1].constData());
    QCOMPARE(fields[2], QByteArray("1.14"));
    const QDate fetched = QFileInfo(rateFile).lastModified().date();
    const QString date =
        FormatFileDate(DateTimeFromQDateTime(QDateTime(fetched, QTime(0, 0), Qt::UTC)), QLocale());
    QVERIFY2(QString::fromUtf8(fields[3]).contains(date), fields[3].constData());
}

void TestProgramRefresh::readOnlyProgramFolderRefreshesIntoTheUserStore()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    TestRoutes::ServeBody(server, "/un/rates.xml", TestFeeds::WorldTableOfThisMonth());
    TestRoutes::ServeBody(server, "/ecb/eurofxref-hist-90d.xml", TestFeeds::NinetyDays());
    const QByteArray picture = ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/banner.png"));
    QVERIFY(!picture.isEmpty());
    TestRoutes::ServeOneBanner(server, picture);
    server.Start();

    // An installed program: the starter rates as the package lays them down,
    // dated the day they were set, in a folder its user cannot write to.
    TProgramFolder installed;
    InstallProgram(installed);
    const QByteArray starter = ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES));
    installed.WriteRates(starter);
    const QDateTime starterTime(QDate(2026, 7, 6), QTime(14, 0), Qt::UTC);
    TProgramFolder::SetFileTime(installed.RateFile(), starterTime);
    installed.WriteStarterWorldRates();
    TProgramFolder::SetFileTime(installed.FilePath(QStringLiteral("un-rates.dat")),
                                QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC));
    const QStringList installedFiles = QDir(installed.Path()).entryList(QDir::Files);
    QVERIFY(QFile::setPermissions(installed.Path(), QFile::ReadOwner | QFile::ExeOwner
                                                        | QFile::ReadGroup | QFile::ExeGroup
                                                        | QFile::ReadOther | QFile::ExeOther));
    const auto writable = qScopeGuard([&installed] {
        QFile::setPermissions(installed.Path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Root may write into any folder whatever its permissions: the test
    // build is then told which folder to take as read-only. Anyone else
    // meets the system's own check.
    const QString readOnly = geteuid() == 0 ? installed.Path() : QString();
    QTemporaryDir dataHome;
    const QString store = QDir(dataHome.path()).filePath(QStringLiteral("vallumo"));

    // The first start finds the starter rates stale, fetches both files into
    // the store and converts with the fetched rates.
    const TShownLine first =
        RunUntilShown(server, installed.ExecutablePath(), dataHome.path(), readOnly);
    QCOMPARE(first.size(), 5);
    // The maker's files in their order; the UN's table and the history at
    // any moment beside them.
    QStringList requested = server.RequestedPaths();
    QVERIFY(requested.removeOne(QStringLiteral("/un/rates.xml")));
    QVERIFY(requested.removeOne(QStringLiteral("/ecb/eurofxref-hist-90d.xml")));
    QCOMPARE(requested, QStringList({"/ezb/c_rates.php", "/banner/banners/count.txt",
                                     "/banner/banners/1.png"}));
    QCOMPARE(ReadWholeFile(QDir(store).filePath(QStringLiteral("rates.dat"))),
             TestRoutes::RatesBody);
    QCOMPARE(ReadWholeFile(QDir(store).filePath(QStringLiteral("Vallumo.dat"))), picture);
    QStringList stored =
        QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    stored.sort();
    QCOMPARE(stored,
             QStringList({"Vallumo.dat", "rates-history.dat", "rates.dat", "un-rates.dat"}));
    QCOMPARE(
        ReadRateHistoryFile(QDir(store).filePath(QStringLiteral("rates-history.dat"))).DayCount(),
        64);
    QCOMPARE(first[2], QByteArray("1.08")); // the starter rates give 1.14
    const QDate fetched =
        QFileInfo(QDir(store).filePath(QStringLiteral("rates.dat"))).lastModified().date();
    QVERIFY2(QString::fromUtf8(first[3]).contains(LabelDate(fetched)), first[3].constData());
    QCOMPARE(first[4], QByteArray("curl"));

    // The installed files are as they were.
    QCOMPARE(QDir(installed.Path()).entryList(QDir::Files), installedFiles);
    QCOMPARE(ReadWholeFile(installed.RateFile()), starter);
    QCOMPARE(QFileInfo(installed.RateFile()).lastModified(), starterTime);

    // A later start within eight hours reads the store and asks for nothing.
    const int requests = server.RequestCount();
    const TShownLine later =
        RunUntilShown(server, installed.ExecutablePath(), dataHome.path(), readOnly);
    QCOMPARE(later.size(), 5);
    QCOMPARE(server.RequestCount(), requests);
    QCOMPARE(later[2], QByteArray("1.08"));
    QVERIFY2(QString::fromUtf8(later[3]).contains(LabelDate(fetched)), later[3].constData());
    QCOMPARE(later[4], QByteArray());
    QCOMPARE(ReadWholeFile(installed.RateFile()), starter);
}

void TestProgramRefresh::startedThroughALinkUsesTheFolderOfTheProgram()
{
    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    server.Start();

    // Fresh files beside the program: nothing to fetch.
    TProgramFolder program;
    InstallProgram(program);
    program.WriteRates("USD=2\r\n");
    program.WriteFile(QStringLiteral("Vallumo.dat"),
                      ReadWholeFile(QStringLiteral(VALLUMO_TEST_DATA "/banner.png")));
    program.WriteStarterWorldRates();
    program.WriteFile(QStringLiteral("rates-history.dat"),
                      "VALLUMO-RATE-HISTORY\t1\tpart\r\nUSD\r\n2026-12-01\t1.1\r\n");
    // A launcher elsewhere, in a folder that holds nothing else: the files
    // beside the link would be missing and due.
    TProgramFolder launchers;
    const QString link = launchers.FilePath(QStringLiteral("vallumo"));
    QVERIFY(QFile::link(program.ExecutablePath(), link));
    QTemporaryDir dataHome;

    const TShownLine shown = RunUntilShown(server, link, dataHome.path());

    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown[2], QByteArray("2.00"));
    QCOMPARE(server.RequestCount(), 0);
    // Nothing due in the program's folder, so no early libcurl either.
    QCOMPARE(shown[4], QByteArray());
    QCOMPARE(QDir(launchers.Path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"vallumo"}));
}

QTEST_MAIN(TestProgramRefresh)
#include "test_program_refresh.moc"
