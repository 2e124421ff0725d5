#include "TestConfig.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "app/Edition.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// What the program reported when its main window first appeared: "shown",
// the second picker's entry, the second amount, the update label, and
// "curl" when libcurl had been sent for by then.
using TShownLine = QList<QByteArray>;

// The test build of the program, copied into a folder of the test's own
// (the rate file and the banner file live beside the executable).
void InstallProgram(const TProgramFolder &folder)
{
    QVERIFY(QFile::copy(QStringLiteral(VALLUMO_LOOPBACK_EXE), folder.ExecutablePath()));
    QVERIFY(QFile::setPermissions(folder.ExecutablePath(), QFile::ReadOwner | QFile::WriteOwner
                                                               | QFile::ExeOwner | QFile::ReadGroup
                                                               | QFile::ExeGroup | QFile::ReadOther
                                                               | QFile::ExeOther));
}

// The date alone, as the update label writes it (a time of exactly midnight
// adds none).
QString LabelDate(const QDate &date)
{
    return FormatFileDate(DateTimeFromQDateTime(QDateTime(date, QTime(0, 0), Qt::UTC)),
                          QLocale());
}

} // namespace

// Starts the whole program (a build of it that fetches from a loopback
// server) and watches what it fetches and shows.
class TestProgramRefresh : public QObject
{
    Q_OBJECT

private slots:
    void staleRatesAreFetchedBeforeTheWindowAppears();
    void readOnlyProgramFolderRefreshesIntoTheUserStore();
    void startedThroughALinkUsesTheFolderOfTheProgram();

private:
    // Runs the program until its main window appears, then ends it.
    static TShownLine RunUntilShown(const QString &executable, const QString &serverUrl,
                                    const QString &dataHome,
                                    const QString &readOnlyFolder = QString());
};

TShownLine TestProgramRefresh::RunUntilShown(const QString &executable, const QString &serverUrl,
                                             const QString &dataHome, const QString &readOnlyFolder)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), serverUrl);
    // The per-user store of this run, away from the real home folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!readOnlyFolder.isEmpty())
        environment.insert(QStringLiteral("VALLUMO_TEST_READONLY_FOLDER"), readOnlyFolder);
    program.setProcessEnvironment(environment);
    // Started from elsewhere, it must still use the files of its own folder.
    QTemporaryDir elsewhere;
    program.setWorkingDirectory(elsewhere.path());
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(executable, {});
    if (!program.waitForStarted(5000)) {
        qWarning("cannot start %s: %s", qPrintable(executable), qPrintable(program.errorString()));
        return {};
    }
    const QDeadlineTimer deadline(20000);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(200);
    if (!program.canReadLine()) {
        qWarning("the main window never appeared");
        return {};
    }
    if (!QDir(elsewhere.path()).isEmpty())
        qWarning("the program wrote into its working directory");
    return program.readLine().trimmed().split('|');
}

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
    QTemporaryDir dataHome;

    const TShownLine shown =
        RunUntilShown(QStringLiteral(VALLUMO_LOOPBACK_EXE), server.Url(), dataHome.path());

    QVERIFY(server.RequestedPaths().contains(QStringLiteral("/ezb/c_rates.php")));
    QCOMPARE(ReadWholeFile(rateFile), TestRoutes::RatesBody);
    // A writable program folder keeps its files; the per-user store stays
    // unused.
    QVERIFY(QDir(dataHome.path()).isEmpty());
    // When the window appeared it showed the fetched rates: the file's first
    // currency in the second picker, one euro in it, and the fetch's date.
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown[0], QByteArray("shown"));
    QVERIFY2(shown[1].startsWith("USD "), shown[1].constData());
    QCOMPARE(shown[2], QByteArray("1.08"));
    const QDate fetched = QFileInfo(rateFile).lastModified().date();
    QVERIFY2(QString::fromUtf8(shown[3]).contains(LabelDate(fetched)), shown[3].constData());
}

void TestProgramRefresh::readOnlyProgramFolderRefreshesIntoTheUserStore()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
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
    const QDateTime starterTime(QDate(2026, 7, 6), QTime(16, 0));
    TProgramFolder::SetFileTime(installed.RateFile(), starterTime);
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
    const QString store = QDir(dataHome.path()).filePath(EnglishEdition().ApplicationTitle);

    // The first start finds the starter rates stale, fetches both files into
    // the store and converts with the fetched rates.
    const TShownLine first =
        RunUntilShown(installed.ExecutablePath(), server.Url(), dataHome.path(), readOnly);
    QCOMPARE(first.size(), 5);
    QCOMPARE(server.RequestedPaths(), QStringList({"/ezb/c_rates.php", "/banner/banners/count.txt",
                                                   "/banner/banners/1.png"}));
    QCOMPARE(ReadWholeFile(QDir(store).filePath(QStringLiteral("rates.dat"))),
             TestRoutes::RatesBody);
    QCOMPARE(ReadWholeFile(QDir(store).filePath(QStringLiteral("Vallumo.dat"))), picture);
    QCOMPARE(QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"rates.dat", "Vallumo.dat"}));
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
        RunUntilShown(installed.ExecutablePath(), server.Url(), dataHome.path(), readOnly);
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
    // A launcher elsewhere, in a folder that holds nothing else: the files
    // beside the link would be missing and due.
    TProgramFolder launchers;
    const QString link = launchers.FilePath(QStringLiteral("vallumo"));
    QVERIFY(QFile::link(program.ExecutablePath(), link));
    QTemporaryDir dataHome;

    const TShownLine shown = RunUntilShown(link, server.Url(), dataHome.path());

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
