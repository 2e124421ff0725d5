#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "main/U_DateTime.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"

#include <QDir>
#include <QtTest>

namespace {

constexpr TDateTime OneMinute = 1.0 / (24 * 60);

} // namespace

class TestRefresh : public QObject
{
    Q_OBJECT

private slots:
    void rateAddress();
    void refresh_data();
    void refresh();
    void fileBesideTheProgramWhateverTheWorkingDirectory();

private:
    // A dead server should cost these tests a second, not a quarter minute.
    TQuickDownloads FQuickDownloads;
};

void TestRefresh::rateAddress()
{
    QCOMPARE(RateUrl(QStringLiteral("http://www.example.com")),
             QStringLiteral("http://www.example.com/ezb/c_rates.php"));
}

void TestRefresh::refresh_data()
{
    QTest::addColumn<QByteArray>("oldContents"); // empty: no rate file
    QTest::addColumn<double>("age");             // now minus the file's date, in days
    QTest::addColumn<QString>("answer");         // the route that serves the rate address
    QTest::addColumn<bool>("expectRequest");
    QTest::addColumn<bool>("expectResult");

    const QByteArray old = "JPY=160\r\n";
    const double stale = EightHours + OneMinute;
    const double fresh = EightHours - OneMinute;
    QTest::newRow("missing file is fetched") << QByteArray() << 0.0 << "/rates" << true << true;
    QTest::newRow("stale file is fetched") << old << stale << "/rates" << true << true;
    QTest::newRow("fresh file is left alone") << old << fresh << "/rates" << false << false;
    QTest::newRow("a day old file is fetched") << old << 1.0 << "/rates" << true << true;
    QTest::newRow("page instead of rates keeps the old file")
        << old << stale << "/portal" << true << false;
    QTest::newRow("server error keeps the old file") << old << stale << "/error" << true << false;
    QTest::newRow("hanging server keeps the old file") << old << stale << "/stall" << true << false;
    QTest::newRow("missing file stays missing on 404")
        << QByteArray() << 0.0 << "/missing" << true << false;
}

void TestRefresh::refresh()
{
    QFETCH(QByteArray, oldContents);
    QFETCH(double, age);
    QFETCH(QString, answer);
    QFETCH(bool, expectRequest);
    QFETCH(bool, expectResult);

    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, answer));
    server.Start();
    TProgramFolder folder;
    TDateTime now = Now();
    if (!oldContents.isEmpty()) {
        folder.WriteRates(oldContents);
        now = GetFileDate(folder.RateFile()) + age;
    }
    const TOnlineConfig config{server.Url(), folder.Path(), folder.ExecutablePath()};

    const bool result = RefreshRates(config, now);

    QCOMPARE(result, expectResult);
    QCOMPARE(server.RequestCount() > 0, expectRequest);
    const QByteArray expected = expectResult ? TestRoutes::RatesBody : oldContents;
    QCOMPARE(ReadWholeFile(folder.RateFile()), expected);
    const QStringList expectedEntries =
        expected.isEmpty() ? QStringList() : QStringList{QStringLiteral("rates.dat")};
    QCOMPARE(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expectedEntries);
}

void TestRefresh::fileBesideTheProgramWhateverTheWorkingDirectory()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/rates")));
    server.Start();
    TProgramFolder folder;
    folder.WriteRates("JPY=160\r\n");
    TProgramFolder::SetFileTime(folder.RateFile(), QDateTime::currentDateTime().addDays(-1));
    QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    TDialogRecorder dialogs;

    std::unique_ptr<TForm2> form;
    {
        const auto restore = qScopeGuard([&saved] { QDir::setCurrent(saved); });
        form = std::make_unique<TForm2>(folder.Options(server.Url()));
    }

    QVERIFY(server.RequestedPaths().contains(QStringLiteral("/ezb/c_rates.php")));
    QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // The window read the fetched rates, not the old ones.
    QCOMPARE(form->RateList().value(1), QStringLiteral("USD=1.0841"));
    QCOMPARE(dialogs.Shown.size(), 0);
}

QTEST_MAIN(TestRefresh)
#include "test_refresh.moc"
