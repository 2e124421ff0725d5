// A check for newer rates: what each source's check comes to against a
// loopback server, and the open window's F5, its repeat within a minute, its
// own check once the rates are old, and a close while a check stalls.

#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TResultNotice.h"
#include "core/U_DataFiles.h"
#include "core/U_DateTime.h"
#include "core/U_WorldRates.h"
#include "online/U_Refresh.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <optional>
#include <vector>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TCheckResult)

namespace {

const QByteArray OldRates = "GBP=0.5\r\nUSD=2\r\n";
const QByteArray NewRates = "JPY=160.5\r\nGBP=0.8567\r\nUSD=1.0841\r\n";
// What may hold a secret in an address: it never reaches a check's reason.
const QString Secret = QStringLiteral("s3cret");

// Every source's check as the session reports it.
struct TCheckLog
{
    std::vector<TSourceCheck> Checks;
    TRefreshSession Session()
    {
        return TRefreshSession(DefaultRefreshTime, QuickDownloadOptions(), ReplaceFileContents, {},
                               [this](const TSourceCheck &check) { Checks.push_back(check); });
    }
};

// A program folder whose rate file and banner were just written: no start
// would fetch them, a check does.
struct TFreshFolder
{
    explicit TFreshFolder(const QString &serverUrl, const QByteArray &rates = OldRates)
    {
        Folder.WriteRates(rates);
        TPngFixture banner;
        banner.ColourType = 2;
        banner.Samples = {100, 10, 20};
        Folder.WriteFile(QStringLiteral("Vallumo.dat"), WritePng(banner));
        Options = Folder.Options(serverUrl);
        Options.Download = QuickDownloadOptions();
        Files = FolderEntries(Folder.Path());
    }
    TProgramFolder Folder;
    TMainOptions Options;
    QStringList Files;
};

QString LabelEnd(const TForm2 &form)
{
    const QString text = form.lab_update->text();
    const qsizetype dot = text.indexOf(u'·');
    return dot < 0 ? QString() : text.sliced(dot);
}

// The time a check ended as the label says it: the locale's short time.
QString ShortTime(const TSourceCheck &check)
{
    return QLocale().toString(
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(check.When.time_since_epoch())
                .count())
            .time(),
        QLocale::ShortFormat);
}

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void rateCheckOutcomes_data();
    void rateCheckOutcomes();
    void worldCheckOutcomes_data();
    void worldCheckOutcomes();
    void bodyThatCannotBeWritten();
    void checkWithoutAnAddressIsSkipped();
    void f5TakesNewRatesInPlace();
    void f5TellsAFailure();
    void checkWhileTheStartsRefreshRuns();
    void startsRefreshRecordsItsCheck();
    void windowChecksByItselfWhenTheRatesAreOld();
    void closeDuringAStalledCheck();
};

// Each way a fetch may end comes to its own result, and whatever failed
// leaves the kept file byte for byte. The file is a minute old: a check
// asks whatever the eight-hour rule says.
void TestCheck::rateCheckOutcomes_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("route"); // empty: a port where nothing listens
    QTest::addColumn<TCheckResult>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("dayOffset"); // the check's day, from today in UTC

    using R = TCheckResult;
    QTest::newRow("newer rates") << OldRates << "/rates" << R::Newer << 0 << 0;
    QTest::newRow("the same rates") << TestRoutes::RatesBody << "/rates" << R::Current << 0 << 0;
    QTest::newRow("a feed of yesterday: its day")
        << OldRates << "/feed-yesterday" << R::Newer << 0 << -1;
    QTest::newRow("404") << OldRates << "/missing" << R::HttpStatus << 404 << 0;
    QTest::newRow("503") << OldRates << "/unavailable" << R::HttpStatus << 503 << 0;
    QTest::newRow("a server that stalls") << OldRates << "/stall" << R::TimedOut << 0 << 0;
    QTest::newRow("a web page") << OldRates << "/portal" << R::Refused << 0 << 0;
    QTest::newRow("a body cut short") << OldRates << "/truncated" << R::Refused << 0 << 0;
    QTest::newRow("a body past the cap") << OldRates << "/endless" << R::Refused << 0 << 0;
    QTest::newRow("redirects without end") << OldRates << "/redirect-loop" << R::Refused << 0 << 0;
    QTest::newRow("connection refused") << OldRates << "" << R::NoConnection << 0 << 0;
}

void TestCheck::rateCheckOutcomes()
{
    QFETCH(QByteArray, old);
    QFETCH(QString, route);
    QFETCH(TCheckResult, result);
    QFETCH(int, status);
    QFETCH(int, dayOffset);

    TTestHttpServer server;
    TestRoutes::Register(server);
    server.Server().Get("/unavailable", [](const httplib::Request &, httplib::Response &response) {
        response.status = 503;
        response.set_content("busy", "text/plain");
    });
    const QDate yesterday = TestFeeds::Today().addDays(-1);
    TestRoutes::ServeBody(
        server, "/feed-yesterday",
        TestFeeds::Dated(TestFeeds::SmallFeed(), yesterday.toString(Qt::ISODate).toLatin1()));
    server.Start();
    const QString base = route.isEmpty()
                             ? QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort())
                             : server.Url() + route;
    TProgramFolder folder;
    folder.WriteRates(old);
    const TInstant now = Now();
    const TOnlineConfig config{server.Url(), base + QStringLiteral("?key=") + Secret,
                               ResolveDataPaths(folder.ExecutablePath())};
    TCheckLog log;
    TRefreshSession session = log.Session();

    QVERIFY(!RatesFetchDue(config, now));
    QVERIFY(RatesFetchDue(config, now, TRefreshMode::Check));
    RefreshRates(config, now, session, TRefreshMode::Check);

    QCOMPARE(log.Checks.size(), std::size_t(1));
    const TSourceCheck &check = log.Checks.front();
    QCOMPARE(check.Source, TRateSource::CentralBank);
    QCOMPARE(check.Result, result);
    QCOMPARE(check.Status, status);
    QVERIFY(check.When >= now);
    QCOMPARE(session.LastCheck(), std::optional(check));
    QVERIFY2(!check.Reason.contains(Secret), qPrintable(check.Reason));
    QCOMPARE(check.Reason.isEmpty(), result != TCheckResult::Refused);
    const bool kept = result == TCheckResult::Newer || result == TCheckResult::Current;
    QCOMPARE(check.Day, kept ? TestFeeds::Today().addDays(dayOffset) : QDate());
    if (!kept)
        QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    else if (route == QLatin1String("/rates"))
        QCOMPARE(ReadWholeFile(folder.RateFile()), TestRoutes::RatesBody);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

// The UN's table: newer when its newest day is later than the kept one's,
// current when it is the same; a failure keeps the kept table.
void TestCheck::worldCheckOutcomes_data()
{
    QTest::addColumn<bool>("keptThisMonth"); // the kept table is this month's already
    QTest::addColumn<int>("status");         // the server's answer
    QTest::addColumn<TCheckResult>("result");

    QTest::newRow("a newer table") << false << 200 << TCheckResult::Newer;
    QTest::newRow("the same month's table") << true << 200 << TCheckResult::Current;
    QTest::newRow("503") << true << 503 << TCheckResult::HttpStatus;
}

void TestCheck::worldCheckOutcomes()
{
    QFETCH(bool, keptThisMonth);
    QFETCH(int, status);
    QFETCH(TCheckResult, result);

    const QByteArray table = TestFeeds::WorldTableOfThisMonth();
    TTestHttpServer server;
    server.Server().Get("/un/rates.xml",
                        [&](const httplib::Request &, httplib::Response &response) {
                            response.status = status;
                            response.set_content(table.toStdString(), "text/xml");
                        });
    server.Start();
    TProgramFolder folder;
    const QDate today = UtcDate(Now());
    const QByteArray kept = keptThisMonth
                                ? WorldRatesContents(table, today).value_or(QByteArray())
                                : ReadWholeFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES));
    QVERIFY(!kept.isEmpty());
    folder.WriteFile(QStringLiteral("un-rates.dat"), kept);
    const TOnlineConfig config{QString(), QString(), ResolveDataPaths(folder.ExecutablePath()),
                               server.Url() + QStringLiteral("/un/rates.xml")};
    TCheckLog log;
    TRefreshSession session = log.Session();
    RefreshWorldRates(config, Now(), session, TRefreshMode::Check);

    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(log.Checks.size(), std::size_t(1));
    const TSourceCheck &check = log.Checks.front();
    QCOMPARE(check.Source, TRateSource::World);
    QCOMPARE(check.Result, result);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (result == TCheckResult::HttpStatus) {
        QCOMPARE(check.Status, 503);
        QCOMPARE(ReadWholeFile(folder.FilePath(QStringLiteral("un-rates.dat"))), kept);
    } else {
        QCOMPARE(check.Day, firstOfMonth);
    }
}

// A good body that cannot be written is not kept, and says so; the old
// file stays.
void TestCheck::bodyThatCannotBeWritten()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    const TOnlineConfig config{server.Url(), QString(), ResolveDataPaths(folder.ExecutablePath())};
    std::vector<TSourceCheck> checks;
    TRefreshSession session(
        DefaultRefreshTime, QuickDownloadOptions(),
        [](const QString &, const QByteArray &) { return false; }, {},
        [&checks](const TSourceCheck &check) { checks.push_back(check); });
    QVERIFY(!RefreshRates(config, Now(), session, TRefreshMode::Check));
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(checks.size(), std::size_t(1));
    QCOMPARE(checks.front().Result, TCheckResult::NotKept);
    QCOMPARE(ReadWholeFile(folder.RateFile()), OldRates);
}

// No address, or a place that cannot be replaced, asks nothing and says so.
void TestCheck::checkWithoutAnAddressIsSkipped()
{
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    const TOnlineConfig config{QString(), QString(), ResolveDataPaths(folder.ExecutablePath())};
    TCheckLog log;
    TRefreshSession session = log.Session();
    QVERIFY(!RefreshRates(config, Now(), session, TRefreshMode::Check));
    QCOMPARE(log.Checks.size(), std::size_t(1));
    QCOMPARE(log.Checks.front().Result, TCheckResult::Skipped);
    QCOMPARE(ReadWholeFile(folder.RateFile()), OldRates);
}

// F5 in the open window fetches rates that are not due, takes them in
// place with the amount typed kept, and says so; F5 again at once asks no
// server and says the same again.
void TestCheck::f5TakesNewRatesInPlace()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    server.Start();
    TFreshFolder fresh(server.Url());
    TDialogRecorder dialogs;
    TForm2 form(fresh.Options);
    QCOMPARE(server.RequestCount(), 0); // the rates are fresh: the start asked nothing
    QCOMPARE(form.LastCheck(TRateSource::CentralBank), std::nullopt);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ed1->setFocus();
    form.ed1->selectAll();
    QTest::keyClicks(form.ed1, QStringLiteral("25"));
    const QString typed = form.ed1->text();
    const int caret = form.ed1->cursorPosition();
    QCOMPARE(form.ed2->text(), QStringLiteral("12.50")); // GBP at 0.5

    QSignalSpy started(&form, &TForm2::CheckStarted);
    QSignalSpy ended(&form, &TForm2::CheckEnded);
    QSignalSpy taken(&form, &TForm2::RatesTaken);
    QTest::keyClick(form.ed1, Qt::Key_F5);
    QCOMPARE(started.count(), 1);
    QVERIFY(ended.wait(10000));
    QCOMPARE(taken.count(), 1);
    QCOMPARE(server.RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});
    QCOMPARE(ReadWholeFile(fresh.Folder.RateFile()), NewRates);
    // The field typed in keeps its text and focus; the other converts anew.
    QCOMPARE(form.ed1->text(), typed);
    QCOMPARE(form.ed1->cursorPosition(), caret);
    QCOMPARE(QApplication::focusWidget(), form.ed1);
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("GBP British Pound"));
    QCOMPARE(form.ed2->text(), QStringLiteral("21.42"));

    const std::optional<TSourceCheck> check = form.LastCheck(TRateSource::CentralBank);
    QVERIFY(check);
    QCOMPARE(check->Result, TCheckResult::Newer);
    const QString told = QStringLiteral("newer rates (checked %1)").arg(ShortTime(*check));
    QCOMPARE(LabelEnd(form), QStringLiteral("· ") + told);
    auto *notice = form.findChild<TNotice *>(QStringLiteral("CheckNotice"));
    QVERIFY(notice);
    QCOMPARE(notice->accessibleName(), told);
    // Read as a notification that has appeared: a screen reader speaks it.
    QVERIFY(notice->isVisible());
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(notice);
    QVERIFY(heard);
    QCOMPARE(heard->role(), QAccessible::Notification);
    QCOMPARE(heard->text(QAccessible::Name), told);

    // Again at once: no request, the same answer.
    notice->setAccessibleName(QString());
    QVERIFY(!form.CheckNow());
    QTest::keyClick(form.ed1, Qt::Key_F5);
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 1);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(LabelEnd(form), QStringLiteral("· ") + told);
    QCOMPARE(notice->accessibleName(), told);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// A failure is told with its reason, and the rates stay as they were.
void TestCheck::f5TellsAFailure()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", [](const httplib::Request &, httplib::Response &r) {
        r.status = 503;
        r.set_content("busy", "text/plain");
    });
    server.Start();
    TFreshFolder fresh(server.Url());
    TForm2 form(fresh.Options);
    QSignalSpy ended(&form, &TForm2::CheckEnded);
    QSignalSpy taken(&form, &TForm2::RatesTaken);
    QVERIFY(form.CheckNow());
    QVERIFY(ended.wait(10000));
    QCOMPARE(taken.count(), 0);
    const std::optional<TSourceCheck> check = form.LastCheck(TRateSource::CentralBank);
    QVERIFY(check);
    QCOMPARE(check->Status, 503);
    QCOMPARE(LabelEnd(form),
             QStringLiteral("· check failed: the server answered 503 (%1)").arg(ShortTime(*check)));
    QCOMPARE(ReadWholeFile(fresh.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(fresh.Folder.Path()), fresh.Files);
}

// While the start's refresh still waits, F5 begins no second one.
void TestCheck::checkWhileTheStartsRefreshRuns()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/stall")));
    server.Start();
    TFreshFolder fresh(server.Url());
    TProgramFolder::SetFileTime(fresh.Folder.RateFile(),
                                QDateTime::currentDateTime().addSecs(-9 * 3600));
    fresh.Options.StartUpTime = 300ms;
    TForm2 form(fresh.Options);
    QSignalSpy started(&form, &TForm2::CheckStarted);
    QVERIFY(TForm2Probe::Refreshing(form));
    QVERIFY(!form.CheckNow());
    QCOMPARE(started.count(), 0);
    QCOMPARE(server.RequestCount(), 1);
}

// A start that fetched knows when its sources were last checked.
void TestCheck::startsRefreshRecordsItsCheck()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    server.Start();
    TFreshFolder fresh(server.Url());
    TProgramFolder::SetFileTime(fresh.Folder.RateFile(),
                                QDateTime::currentDateTime().addSecs(-9 * 3600));
    const TForm2 form(fresh.Options);
    const std::optional<TSourceCheck> check = form.LastCheck(TRateSource::CentralBank);
    QVERIFY(check);
    QCOMPARE(check->Result, TCheckResult::Newer);
    QCOMPARE(check->Day, UtcDate(Now()));
    // Not asked for: the label says nothing of it.
    QCOMPARE(LabelEnd(form), QString());
}

// Once the rates pass their age the open window checks by itself (here
// after a shortened age), takes what comes, and arms itself again.
void TestCheck::windowChecksByItselfWhenTheRatesAreOld()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    server.Start();
    TFreshFolder fresh(server.Url());
    fresh.Options.AutoCheckAge = 2s;
    TForm2 form(fresh.Options);
    QSignalSpy started(&form, &TForm2::CheckStarted);
    QSignalSpy ended(&form, &TForm2::CheckEnded);
    QCOMPARE(server.RequestCount(), 0);
    QVERIFY(ended.wait(20000));
    QCOMPARE(started.count(), 1);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(TForm2Probe::Converter(form).RateList().value(1), QStringLiteral("JPY=160.5"));
    // Not asked for: the label says nothing of it, but its check is known.
    QCOMPARE(LabelEnd(form), QString());
    QCOMPARE(form.LastCheck(TRateSource::CentralBank)->Result, TCheckResult::Newer);
    // And again once the new rates pass the age.
    QVERIFY(ended.wait(20000));
    QCOMPARE(server.RequestCount(), 2);
}

// A close while a check waits for a stalled server ends it: no write
// begins, no request follows, and the kept file is as it was.
void TestCheck::closeDuringAStalledCheck()
{
    auto server = std::make_unique<TTestHttpServer>();
    server->Server().Get("/ezb/c_rates.php", TestRoutes::Route(*server, QStringLiteral("/stall")));
    server->Start();
    TFreshFolder fresh(server->Url());
    fresh.Options.Download.StallTimeout = 30s;
    auto form = std::make_unique<TForm2>(fresh.Options);
    QSignalSpy ended(form.get(), &TForm2::CheckEnded);
    QVERIFY(form->CheckNow());
    QTRY_COMPARE(server->RequestCount(), 1);
    QVERIFY(form->lab_update->text().endsWith(QStringLiteral(" (checking for newer rates…)")));

    // Measured for the record, not held to a bound: the suite's machine may
    // be busy.
    QElapsedTimer close;
    close.start();
    form.reset();
    qInfo("the close during a stalled check took %.3f ms", double(close.nsecsElapsed()) / 1e6);
    QTest::qWait(600);
    QCOMPARE(server->RequestCount(), 1);
    QCOMPARE(ended.count(), 0);
    server.reset();
    QCOMPARE(ReadWholeFile(fresh.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(fresh.Folder.Path()), fresh.Files);
}

QTEST_MAIN(TestCheck)
#include "test_check.moc"
