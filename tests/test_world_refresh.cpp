#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "app/U_Application.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "core/Edition.h"
#include "core/U_WorldRates.h"
#include "data/U_Data.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace std::chrono_literals;

// The UN's rates beside the rate file at start-up, against loopback servers:
// the merged table in the window, and each source standing on its own.
class TestWorldRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(); }
    void bothSourcesMerge();
    void eachSourceStandsAlone_data();
    void eachSourceStandsAlone();
    void neitherSourceWaitsForTheOther_data();
    void neitherSourceWaitsForTheOther();
    void firstStartOfflineConvertsFromTheStarterTable();
    void labelStaysWhole();
    void typedSearchReachesEveryCode();
};

namespace {

// The central bank's table: the starter rates, fetched as they are.
QByteArray BankRates()
{
    return ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES));
}

QByteArray ThisMonthsTable()
{
    return TestFeeds::WorldTableOfThisMonth();
}

// What the program keeps of this month's table.
QByteArray ThisMonthsKeptTable()
{
    return WorldRatesContents(ThisMonthsTable(), UtcDate(Now())).value_or(QByteArray());
}

// This month's table with the first name nested 100,000 elements deep.
QByteArray DeeplyNestedTable()
{
    QByteArray table = ThisMonthsTable();
    const qsizetype name = table.indexOf("<name>") + 6;
    table.insert(table.indexOf("</name>", name), QByteArray("</a>").repeated(100000));
    table.insert(name, QByteArray("<a>").repeated(100000));
    return table;
}

double UnRate(const char *code)
{
    const std::optional<TWorldTable> table = ReadWorldRates(ThisMonthsTable(), std::nullopt);
    return table && table->Find(QString::fromLatin1(code))
               ? table->Find(QString::fromLatin1(code))->Rate.toDouble()
               : 0;
}

int Position(const TCurrencyPicker *picker, const QString &code)
{
    for (int i = 0; i < picker->count(); ++i)
        if (picker->EntryCode(i) == code)
            return i;
    return -1;
}

// 1 EUR in the code, as ed2 shows it.
double OneEuroIn(TForm2 &form, const char *code)
{
    form.cur1->setCurrentIndex(Position(form.cur1, QStringLiteral("EUR")));
    form.cur2->setCurrentIndex(Position(form.cur2, QString::fromLatin1(code)));
    form.ed1->setFocus();
    form.ed1->SetValue(1);
    form.ed1Change(nullptr);
    return double(form.ed2->Value());
}

QString Day(QDate date)
{
    return FormatWorldDay(date);
}

// A program folder whose kept files are all nine hours old (the UN table
// last month's), and a window's options against the two servers.
struct TStaleStart
{
    TStaleStart(const QString &bankServer, const QString &worldServer)
    {
        Folder.WriteRates("USD=2\r\nNOK=20\r\n");
        Folder.WriteStarterWorldRates();
        const QDateTime stale = QDateTime::currentDateTime().addSecs(-9 * 3600);
        TProgramFolder::SetFileTime(Folder.RateFile(), stale);
        TProgramFolder::SetFileTime(Folder.FilePath(QStringLiteral("un-rates.dat")), stale);
        Options = Folder.Options(bankServer);
        Options.WorldRatesUrl = worldServer + QStringLiteral("/un/rates.xml");
        Options.Download = QuickDownloadOptions();
    }

    TProgramFolder Folder;
    TMainOptions Options;
};

} // namespace

void TestWorldRefresh::bothSourcesMerge()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", BankRates());
    TestRoutes::ServeBody(server, "/un/rates.xml", ThisMonthsTable());
    server.Start();
    TStaleStart start(server.Url(), server.Url());
    TDialogRecorder dialogs;
    TForm2 form(start.Options);

    QCOMPARE(ReadWholeFile(start.Folder.RateFile()), BankRates());
    QCOMPARE(ReadWholeFile(start.Folder.FilePath(QStringLiteral("un-rates.dat"))),
             ThisMonthsKeptTable());
    QVERIFY2(form.cur2->count() >= 140, qPrintable(QString::number(form.cur2->count())));
    // Through the bank's dollar, 1.1415 per euro, to the cent.
    QCOMPARE(OneEuroIn(form, "ARS"), std::round(UnRate("ARS") * 1.1415 * 100) / 100);
    const QString note = Edition().WorldRateOne.arg(
        QStringLiteral("ARS"), Day(QDate(UtcDate(Now()).year(), UtcDate(Now()).month(), 1)));
    QVERIFY2(form.lab_update->text().endsWith(note), qPrintable(form.lab_update->text()));
    QCOMPARE(OneEuroIn(form, "NOK"), 11.23);
    QVERIFY(!form.lab_update->text().contains(QStringLiteral("UN")));
    QCOMPARE(OneEuroIn(form, "XOF"), 655.96);
    // XCG: a name from the UN, the neutral coin.
    const int xcg = Position(form.cur2, QStringLiteral("XCG"));
    QVERIFY(xcg >= 0);
    QCOMPARE(form.cur2->EntryText(xcg), QStringLiteral("XCG Caribbean Guilder"));
    QCOMPARE(dialogs.Shown.size(), 0);
}

void TestWorldRefresh::eachSourceStandsAlone_data()
{
    QTest::addColumn<QString>("bankRoute");
    QTest::addColumn<QString>("worldRoute");
    QTest::addColumn<bool>("bankTaken");
    QTest::addColumn<bool>("worldTaken");

    QTest::newRow("UN address 404") << "good"
                                    << "/missing" << true << false;
    QTest::newRow("UN address stalls") << "good"
                                       << "/stall" << true << false;
    QTest::newRow("UN sends a web page") << "good"
                                         << "/portal" << true << false;
    QTest::newRow("UN sends a rate file") << "good"
                                          << "/rates" << true << false;
    QTest::newRow("UN body cut off") << "good"
                                     << "/truncated" << true << false;
    QTest::newRow("UN body nested 100,000 elements deep") << "good"
                                                          << "deep" << true << false;
    QTest::newRow("rate address 404") << "/missing"
                                      << "good" << false << true;
    QTest::newRow("rate address sends a web page") << "/portal"
                                                   << "good" << false << true;
    QTest::newRow("rate address stalls") << "/stall"
                                         << "good" << false << true;
}

void TestWorldRefresh::eachSourceStandsAlone()
{
    QFETCH(QString, bankRoute);
    QFETCH(QString, worldRoute);
    QFETCH(bool, bankTaken);
    QFETCH(bool, worldTaken);
    // Two servers, as the release's two hosts.
    TTestHttpServer bank;
    TTestHttpServer world;
    if (bankRoute == QLatin1String("good"))
        TestRoutes::ServeBody(bank, "/ezb/c_rates.php", BankRates());
    else
        bank.Server().Get("/ezb/c_rates.php", TestRoutes::Route(bank, bankRoute));
    if (worldRoute == QLatin1String("good"))
        TestRoutes::ServeBody(world, "/un/rates.xml", ThisMonthsTable());
    else if (worldRoute == QLatin1String("deep"))
        TestRoutes::ServeBody(world, "/un/rates.xml", DeeplyNestedTable());
    else
        world.Server().Get("/un/rates.xml", TestRoutes::Route(world, worldRoute));
    bank.Start();
    world.Start();
    TStaleStart start(bank.Url(), world.Url());
    start.Options.StartUpTime = StartUpBudget;
    const QByteArray oldRates = ReadWholeFile(start.Folder.RateFile());
    const QByteArray oldTable =
        ReadWholeFile(start.Folder.FilePath(QStringLiteral("un-rates.dat")));
    TDialogRecorder dialogs;

    QElapsedTimer opening;
    opening.start();
    TForm2 form(start.Options);
    // The window opens within its budget whatever either source does (a
    // generous bound: the budget plus a busy machine's slack).
    QVERIFY2(opening.elapsed() < StartUpBudget.count() + 1500,
             qPrintable(QString::number(opening.elapsed())));
    QSignalSpy ended(&form, &TForm2::RefreshEnded);
    QVERIFY(!TForm2Probe::Refreshing(form) || ended.wait(20000));

    QCOMPARE(ReadWholeFile(start.Folder.RateFile()), bankTaken ? BankRates() : oldRates);
    QCOMPARE(ReadWholeFile(start.Folder.FilePath(QStringLiteral("un-rates.dat"))),
             worldTaken ? ThisMonthsKeptTable() : oldTable);
    // What came is in the window: ARS through whichever dollar it now has.
    const double dollar = bankTaken ? 1.1415 : 2;
    QCOMPARE(OneEuroIn(form, "ARS"), std::round(UnRate("ARS") * dollar * 100) / 100);
    QCOMPARE(OneEuroIn(form, "NOK"), bankTaken ? 11.23 : 20.0);
    QCOMPARE(dialogs.Shown.size(), 0);
}

void TestWorldRefresh::neitherSourceWaitsForTheOther_data()
{
    QTest::addColumn<bool>("bankStalls");
    QTest::newRow("rate address stalls, the UN's table comes") << true;
    QTest::newRow("UN address stalls, the rates come") << false;
}

void TestWorldRefresh::neitherSourceWaitsForTheOther()
{
    // One server never answers and its fetch is given a minute: the other
    // source's file is on disk and in the window while that fetch still hangs.
    QFETCH(bool, bankStalls);
    TTestHttpServer bank;
    TTestHttpServer world;
    if (bankStalls)
        bank.Server().Get("/ezb/c_rates.php", TestRoutes::Route(bank, QStringLiteral("/stall")));
    else
        TestRoutes::ServeBody(bank, "/ezb/c_rates.php", BankRates());
    if (bankStalls)
        TestRoutes::ServeBody(world, "/un/rates.xml", ThisMonthsTable());
    else
        world.Server().Get("/un/rates.xml", TestRoutes::Route(world, QStringLiteral("/stall")));
    bank.Start();
    world.Start();
    TStaleStart start(bank.Url(), world.Url());
    start.Options.Download.StallTimeout = std::chrono::minutes(1);
    start.Options.RefreshTime = std::chrono::minutes(1);
    start.Options.StartUpTime = StartUpBudget;
    TDialogRecorder dialogs;
    const QString arrived = bankStalls ? start.Folder.FilePath(QStringLiteral("un-rates.dat"))
                                       : start.Folder.RateFile();
    const QByteArray expected = bankStalls ? ThisMonthsKeptTable() : BankRates();

    TForm2 form(start.Options);
    QTRY_COMPARE_WITH_TIMEOUT(ReadWholeFile(arrived), expected, 20000);
    QVERIFY(TForm2Probe::Refreshing(form));
    const double dollar = bankStalls ? 2 : 1.1415;
    const double perDollar = bankStalls ? UnRate("ARS") : 1539; // the kept November table
    QTRY_COMPARE(OneEuroIn(form, "ARS"), std::round(perDollar * dollar * 100) / 100);
    QVERIFY(TForm2Probe::Refreshing(form));
    QCOMPARE(dialogs.Shown.size(), 0);
}

void TestWorldRefresh::firstStartOfflineConvertsFromTheStarterTable()
{
    TProgramFolder folder;
    folder.WriteStarterTables();
    TMainOptions options =
        folder.Options(QStringLiteral("http://127.0.0.1:%1").arg(ClosedLoopbackPort()));
    options.WorldRatesUrl = options.ServerUrl + QStringLiteral("/un/rates.xml");
    options.Download = QuickDownloadOptions();
    TDialogRecorder dialogs;
    TForm2 form(options);
    QCOMPARE(OneEuroIn(form, "ARS"), std::round(1539 * 1.1415 * 100) / 100);
    // On one line or two, broken before a note.
    QVERIFY2(
        form.lab_update->text()
            .replace(u'\n', u' ')
            .contains(Edition().WorldRateOne.arg(QStringLiteral("ARS"), Day(QDate(2026, 11, 1)))),
        qPrintable(form.lab_update->text()));
    QCOMPARE(dialogs.Shown.size(), 0);
}

void TestWorldRefresh::labelStaysWhole()
{
    TProgramFolder folder;
    folder.WriteStarterTables();
    TDialogRecorder dialogs;
    TMainOptions options = folder.Options();
    options.ServerUrl.clear();
    // Fresh rates, and then rates whose notes give ages: the longest label.
    TProgramFolder::SetFileTime(folder.RateFile(),
                                QDateTime(QDate(2026, 11, 19), QTime(16, 0, 2), Qt::UTC));
    options.Clock = [] { return InstantOf(QDateTime(QDate(2026, 11, 20), QTime(9, 0), Qt::UTC)); };
    TForm2 fresh(options);
    fresh.cur1->setCurrentIndex(Position(fresh.cur1, QStringLiteral("ZWG")));
    fresh.cur2->setCurrentIndex(Position(fresh.cur2, QStringLiteral("XCG")));
    QVERIFY(LabelShowsItsWholeText(fresh));
    QCOMPARE(fresh.lab_update->pos(), QPoint(8, 210));
    options.Clock = [] { return InstantOf(QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC)); };
    TForm2 form(options);
    form.cur1->setCurrentIndex(Position(form.cur1, QStringLiteral("ZWG")));
    form.cur2->setCurrentIndex(Position(form.cur2, QStringLiteral("XCG")));
    QVERIFY(form.lab_update->text().contains(QStringLiteral("ZWG, XCG")));
    QVERIFY(form.lab_update->wordWrap());
    // Whole: as wide as its text, left of the about button.
    QVERIFY(LabelShowsItsWholeText(form));
    // Read by screen readers as a link whose name is the label.
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(form.lab_update);
    QVERIFY(label);
    // Its name is its text on one line, however the label breaks it.
    QCOMPARE(label->text(QAccessible::Name), form.lab_update->text().replace(u'\n', u' '));
}

void TestWorldRefresh::typedSearchReachesEveryCode()
{
    // The pickers of the starter tables, with a clock that pauses between
    // codes, so that each code's letters are one search.
    const TMergedRates merged = ReadMergedRates(QStringLiteral(VALLUMO_STARTER_RATES),
                                                QStringLiteral(VALLUMO_STARTER_WORLD_RATES));
    qint64 now = 0;
    TCurrencyPicker picker(nullptr, [&now] { return now; });
    const int count = int(merged.Rates.size());
    picker.SetEntries(
        count,
        [&merged](int i) {
            const QStringView code = LineName(merged.Rates[i]);
            const TRateOrigin origin = merged.Origins.At(i);
            return TPickerEntry{CurrencyEntryText(code, origin.Name), GetCurrencyIndex(code)};
        },
        [&merged](int i) { return LineName(merged.Rates[i]).toString(); });
    picker.show();
    QVERIFY(count >= 140);
    for (int i = 0; i < count; ++i) {
        now += 1000;
        QTest::keyClicks(&picker, LineName(merged.Rates[i]).toString().toLower());
        QCOMPARE(picker.EntryCode(picker.Selection()), LineName(merged.Rates[i]).toString());
    }
}

QTEST_MAIN(TestWorldRefresh)
#include "test_world_refresh.moc"
