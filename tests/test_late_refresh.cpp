#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "main/U_DateTime.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

const QByteArray OldRates = "GBP=0.5\r\nUSD=2\r\n";
// The currencies of the old file at other positions, between new ones.
const QByteArray NewRates = "JPY=160.5\r\nCHF=0.9\r\nGBP=0.8567\r\nUSD=1.0841\r\n";

QByteArray Picture(std::uint16_t red)
{
    TPngFixture picture;
    picture.ColourType = 2;
    picture.Samples = {red, 10, 20};
    return WritePng(picture);
}

// An answer held back until the test lets it go (or the server stops).
class THeldAnswer
{
public:
    httplib::Server::Handler Serve(TTestHttpServer &server, int status, const QByteArray &body)
    {
        return
            [this, &server, status, body](const httplib::Request &, httplib::Response &response) {
                while (!FReleased.load())
                    if (server.WaitUntilStopping(20ms)) {
                        response.status = 503;
                        return;
                    }
                response.status = status;
                response.set_content(body.toStdString(), "text/plain");
            };
    }
    void Release() { FReleased = true; }

private:
    std::atomic<bool> FReleased{false};
};

// A program folder with a rate file and a banner, both nine hours old (the
// rates fresh when asked), and the options of a window that waits for its
// refresh no longer than the program does.
struct TStaleFolder
{
    explicit TStaleFolder(const TTestHttpServer &server, bool ratesStale = true)
    {
        Folder.WriteRates(OldRates);
        Folder.WriteFile(QStringLiteral("Vallumo.dat"), Picture(100));
        const QDateTime stale = QDateTime::currentDateTime().addSecs(-9 * 3600);
        if (ratesStale)
            TProgramFolder::SetFileTime(Folder.RateFile(), stale);
        TProgramFolder::SetFileTime(Folder.FilePath(QStringLiteral("Vallumo.dat")), stale);
        Files = FolderEntries(Folder.Path());
        Options = Folder.Options(server.Url());
        Options.StartUpTime = StartUpBudget;
    }

    QString Label() const
    {
        return QStringLiteral("Last conversion rate update: ")
               + FormatFileDate(GetFileDate(Folder.RateFile()), QLocale());
    }

    TProgramFolder Folder;
    QStringList Files;
    TMainOptions Options;
};

// Lets a refresh left running end, then the events it posted be handled.
void WaitForTheRefresh()
{
    QTRY_VERIFY_WITH_TIMEOUT(!TBackgroundRefresh::AnyRunning(), 60000);
    QCoreApplication::processEvents();
}

} // namespace

// The window never waits for the network longer than its start-up budget:
// a refresh that takes longer goes on behind the open window, which takes
// in what it brings, in place and once.
class TestLateRefresh : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { WaitForTheRefresh(); }

    void stalledServerOpensWithTheOldRates();
    void refreshWithinTheBudgetIsTakenBeforeTheWindowOpens();
    void lateAnswerIsTakenInPlace();
    void typingWhileTheRatesArrive_data();
    void typingWhileTheRatesArrive();
    void lateFailureChangesNothing_data();
    void lateFailureChangesNothing();
    void badRatesOnDiskThenGoodOnesLate();
    void closingDuringTheFetch();
};

void TestLateRefresh::stalledServerOpensWithTheOldRates()
{
    auto server = std::make_unique<TTestHttpServer>();
    server->Server().Get("/ezb/c_rates.php", TestRoutes::Route(*server, QStringLiteral("/stall")));
    server->Start();
    const TStaleFolder stale(*server);
    TDialogRecorder dialogs;

    auto form = std::make_unique<TForm2>(stale.Options);

    // The window is made, with everything the files on disk give, while
    // the refresh still waits for its answer.
    QVERIFY(TBackgroundRefresh::AnyRunning());
    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(form->RateList().ToStringList(), (QStringList{"EUR=1.00", "GBP=0.5", "USD=2"}));
    QCOMPARE(form->cur2->EntryText(form->cur2->Selection()), QStringLiteral("GBP Pound Sterling"));
    QCOMPARE(form->ed2->text(), QStringLiteral("0.50"));
    QCOMPARE(form->lab_update->text(), stale.Label());
    QCOMPARE(form->Image4->Picture().pixel(0, 0), qRgb(100, 10, 20));
    QCOMPARE(server->RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});

    form.reset();
    server.reset();
    WaitForTheRefresh();
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(stale.Folder.Path()), stale.Files);
}

// The usual start: the refresh ends before the window opens, which shows
// what it fetched from the first and hears of nothing later.
void TestLateRefresh::refreshWithinTheBudgetIsTakenBeforeTheWindowOpens()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    TStaleFolder stale(server);
    stale.Options.StartUpTime = 1min; // however busy the machine
    TDialogRecorder dialogs;

    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    QSignalSpy banner(&form, &TForm2::BannerTaken);

    QCOMPARE(form.RateList().value(1), QStringLiteral("JPY=160.5"));
    QCOMPARE(form.ed2->text(), QStringLiteral("160.50"));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(250, 10, 20));
    WaitForTheRefresh();
    QCOMPARE(rates.count(), 0);
    QCOMPARE(banner.count(), 0);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// A server that answers after 3 s: the window opens with the old rates and
// takes the new ones when they come, keeping the chosen currencies by code
// and the focus; then it draws the new banner.
void TestLateRefresh::lateAnswerIsTakenInPlace()
{
    TTestHttpServer server;
    server.Server().Get("/ezb/c_rates.php",
                        [&server](const httplib::Request &, httplib::Response &response) {
                            server.WaitUntilStopping(3s);
                            response.set_content(NewRates.toStdString(), "text/plain");
                        });
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;

    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    QSignalSpy banner(&form, &TForm2::BannerTaken);
    QCOMPARE(form.RateList().value(1), QStringLiteral("GBP=0.5"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The user picks the dollar in the second picker, which keeps the focus.
    form.cur2->setFocus(Qt::MouseFocusReason);
    form.cur2->setCurrentIndex(2);
    QCOMPARE(form.ed2->text(), QStringLiteral("2.00"));
    const QString oldLabel = form.lab_update->text();

    QTRY_COMPARE_WITH_TIMEOUT(rates.count(), 1, 30000);
    QCOMPARE(form.RateList().value(4), QStringLiteral("USD=1.0841"));
    QCOMPARE(form.cur1->count(), 5);
    QCOMPARE(form.cur2->count(), 5);
    QCOMPARE(form.cur1->EntryText(form.cur1->Selection()), QStringLiteral("EUR Euro"));
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()),
             QStringLiteral("USD United States Dollar"));
    QCOMPARE(form.ed1->text(), QStringLiteral("1.00"));
    QCOMPARE(form.ed2->text(), QStringLiteral("1.08"));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QVERIFY(form.lab_update->text() != oldLabel);
    QCOMPARE(QApplication::focusWidget(), form.cur2);

    QTRY_COMPARE_WITH_TIMEOUT(banner.count(), 1, 30000);
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(250, 10, 20));
    WaitForTheRefresh();
    QCOMPARE(rates.count(), 1);
    QCOMPARE(banner.count(), 1);
    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), NewRates);
}

void TestLateRefresh::typingWhileTheRatesArrive_data()
{
    QTest::addColumn<bool>("second"); // typing in ed2, not ed1
    QTest::addColumn<QString>("converted");
    QTest::newRow("typing in ed1: ed2 follows the new rate") << false << "4.28"; // 5 * 0.8567
    QTest::newRow("typing in ed2: ed1 follows the new rate") << true << "5.84";  // 5 / 0.8567
}

// The field the user types in keeps its text, its cursor and the focus; the
// other one is converted again at the new rates.
void TestLateRefresh::typingWhileTheRatesArrive()
{
    QFETCH(bool, second);
    QFETCH(QString, converted);
    TTestHttpServer server;
    THeldAnswer answer;
    server.Server().Get("/ezb/c_rates.php", answer.Serve(server, 200, NewRates));
    server.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;
    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TAmountEdit *typing = second ? form.ed2 : form.ed1;
    TAmountEdit *other = second ? form.ed1 : form.ed2;
    typing->setFocus(Qt::MouseFocusReason);
    typing->selectAll();
    QTest::keyClicks(typing, QStringLiteral("5"));
    const QString typed = typing->text();
    const int cursor = typing->cursorPosition();
    QCOMPARE(double(typing->Value()), 5.0);
    QCOMPARE(other->text(), second ? QStringLiteral("10.00") : QStringLiteral("2.50"));

    answer.Release();
    QTRY_COMPARE_WITH_TIMEOUT(rates.count(), 1, 30000);

    QCOMPARE(typing->text(), typed);
    QCOMPARE(typing->cursorPosition(), cursor);
    QCOMPARE(QApplication::focusWidget(), typing);
    QCOMPARE(other->text(), converted);
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("GBP Pound Sterling"));
    // Typing goes on as before, at the new rates.
    QTest::keyClicks(typing, QStringLiteral("0"));
    QVERIFY(typing->text() != typed);
    QVERIFY(other->text() != converted);
    QCOMPARE(dialogs.Shown.size(), 0);
}

void TestLateRefresh::lateFailureChangesNothing_data()
{
    QTest::addColumn<QString>("held"); // what answers late: rates, counter or picture
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("rates: 404") << "rates" << 404 << QByteArray("missing");
    QTest::newRow("rates: a web page") << "rates" << 200 << TestRoutes::HtmlPage;
    QTest::newRow("counter: not a number") << "counter" << 200 << QByteArray("abc");
    QTest::newRow("picture: not a picture") << "picture" << 200 << QByteArray("GIF89a");
}

// A refresh that fails once the window is open shows no box and changes
// nothing on screen, even where the same failure at start-up is reported.
void TestLateRefresh::lateFailureChangesNothing()
{
    QFETCH(QString, held);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    TTestHttpServer server;
    THeldAnswer answer;
    const auto serve = [&](const char *path, const QString &name, const QByteArray &now) {
        if (held == name)
            server.Server().Get(path, answer.Serve(server, status, body));
        else
            TestRoutes::ServeBody(server, path, now);
    };
    serve("/ezb/c_rates.php", QStringLiteral("rates"), NewRates);
    serve("/banner/banners/count.txt", QStringLiteral("counter"), "1");
    serve("/banner/banners/1.png", QStringLiteral("picture"), Picture(250));
    server.Start();
    // Only the late part is due.
    const TStaleFolder stale(server, held == QLatin1String("rates"));
    if (held == QLatin1String("rates"))
        TProgramFolder::SetFileTime(stale.Folder.FilePath(QStringLiteral("Vallumo.dat")),
                                    QDateTime::currentDateTime());
    const QString label = stale.Label();
    TDialogRecorder dialogs;
    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    QSignalSpy banner(&form, &TForm2::BannerTaken);
    QVERIFY(TBackgroundRefresh::AnyRunning());

    answer.Release();
    WaitForTheRefresh();

    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(rates.count(), 0);
    QCOMPARE(banner.count(), 0);
    QCOMPARE(form.RateList().ToStringList(), (QStringList{"EUR=1.00", "GBP=0.5", "USD=2"}));
    QCOMPARE(form.ed2->text(), QStringLiteral("0.50"));
    QCOMPARE(form.lab_update->text(), label);
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(100, 10, 20));
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(stale.Folder.Path()), stale.Files);
}

// A rate file on disk that does not convert is reported at start-up as
// before, before the window opens; the good one the refresh brings later is
// taken in, and the window converts and dates it.
void TestLateRefresh::badRatesOnDiskThenGoodOnesLate()
{
    TTestHttpServer server;
    THeldAnswer answer;
    server.Server().Get("/ezb/c_rates.php", answer.Serve(server, 200, NewRates));
    server.Start();
    TStaleFolder stale(server);
    stale.Folder.WriteRates("GBP=abc\r\n");
    TProgramFolder::SetFileTime(stale.Folder.RateFile(),
                                QDateTime::currentDateTime().addSecs(-9 * 3600));
    TDialogRecorder dialogs;
    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
    QCOMPARE(dialogs.LastText(), QStringLiteral("'abc' is not a valid floating point value."));
    QCOMPARE(form.lab_update->text(), QStringLiteral("Last update: "));

    answer.Release();
    QTRY_COMPARE_WITH_TIMEOUT(rates.count(), 1, 30000);

    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("GBP Pound Sterling"));
    QCOMPARE(form.ed2->text(), QStringLiteral("0.86"));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QCOMPARE(dialogs.Shown.size(), 1);
}

// The window closes while the refresh waits, and the answer comes after:
// nothing is written, nothing more is asked for.
void TestLateRefresh::closingDuringTheFetch()
{
    TTestHttpServer server;
    THeldAnswer answer;
    server.Server().Get("/ezb/c_rates.php", answer.Serve(server, 200, NewRates));
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;
    auto form = std::make_unique<TForm2>(stale.Options);
    QVERIFY(TBackgroundRefresh::AnyRunning());

    form.reset();
    answer.Release();
    WaitForTheRefresh();

    QCOMPARE(server.RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(stale.Folder.Path()), stale.Files);
    QCOMPARE(dialogs.Shown.size(), 0);
}

QTEST_MAIN(TestLateRefresh)
#include "test_late_refresh.moc"
