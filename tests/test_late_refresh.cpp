#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "core/U_DataFiles.h"
#include "core/U_DateTime.h"
#include "core/U_LocalFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using TestRoutes::THeldAnswer;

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

// A start-up budget short enough that a test spends little time on it, and
// long enough that a loopback answer given at once still makes it.
constexpr std::chrono::milliseconds ShortBudget{300};

const QString Checking = QStringLiteral(" (checking for newer rates…)");

// A program folder with a rate file and a banner, both nine hours old (the
// rates fresh when asked), and the options of a window that waits for its
// refresh briefly.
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
        Options.StartUpTime = ShortBudget;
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

// Closes the information box once it is open and the condition holds (or
// after the bound, which fails the test), and records its text.
class TBoxCloser : public QObject
{
public:
    explicit TBoxCloser(std::function<bool()> until) : FUntil(std::move(until))
    {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, [this] { Check(); });
        FTimer.start();
        FBound.start();
    }

    QString Text;
    bool InTime = false;

private:
    void Check()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        Text = box->text();
        InTime = FUntil();
        if (!InTime && FBound.elapsed() < 20000)
            return;
        FTimer.stop();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    }

    std::function<bool()> FUntil;
    QTimer FTimer;
    QElapsedTimer FBound;
};

// Makes a file that cannot be replaced, for whoever runs the test: by its
// mode for a user, by the file system's immutable flag for root (who writes
// any file whatever its mode). Undone when it goes.
class TUnreplaceableFile
{
public:
    explicit TUnreplaceableFile(const QString &path) : FPath(path)
    {
        if (::geteuid() != 0) {
            Made = QFile::setPermissions(FPath, QFileDevice::ReadOwner);
            return;
        }
        const int handle = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (handle >= 0 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0) {
            FFlags = flags;
            flags |= FS_IMMUTABLE_FL;
            Made = ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (handle >= 0)
            ::close(handle);
    }
    TUnreplaceableFile(const TUnreplaceableFile &) = delete;
    TUnreplaceableFile &operator=(const TUnreplaceableFile &) = delete;
    ~TUnreplaceableFile()
    {
        if (!Made)
            return;
        if (::geteuid() != 0) {
            QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        const int handle = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC);
        if (handle >= 0) {
            ::ioctl(handle, FS_IOC_SETFLAGS, &FFlags);
            ::close(handle);
        }
    }

    bool Made = false;

private:
    QString FPath;
    int FFlags = 0;
};

} // namespace

// The window never waits for the network longer than its start-up budget:
// a refresh that takes longer goes on behind the open window, which takes
// in what it brings, in place and once.
class TestLateRefresh : public QObject
{
    Q_OBJECT

private slots:
    void stalledServerOpensWithTheOldRates();
    void refreshWithinTheBudgetIsTakenBeforeTheWindowOpens();
    void lateAnswerIsTakenInPlace();
    void typingWhileTheRatesArrive_data();
    void typingWhileTheRatesArrive();
    void lateFailureChangesNothing_data();
    void lateFailureChangesNothing();
    void checkingEndsWithTheRateFetch();
    void rateFetchOverBeforeTheWindowOpens();
    void noCheckingWithoutARateFetch_data();
    void noCheckingWithoutARateFetch();
    void badRatesOnDiskThenGoodOnesLate();
    void closingDuringTheFetch();
    void firstStartWithTheInformationBox();
    void slowDiskDoesNotHoldTheWindow();
};

void TestLateRefresh::stalledServerOpensWithTheOldRates()
{
    auto server = std::make_unique<TTestHttpServer>();
    server->Server().Get("/ezb/c_rates.php", TestRoutes::Route(*server, QStringLiteral("/stall")));
    server->Start();
    const TStaleFolder stale(*server);
    TDialogRecorder dialogs;

    auto form = std::make_unique<TForm2>(stale.Options);
    QSignalSpy ended(form.get(), &TForm2::RefreshEnded);

    // The window is made, with everything the files on disk give, while
    // the refresh still waits for its answer; the label says so.
    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(TForm2Probe::Converter(*form).RateList().ToStringList(),
             (QStringList{"EUR=1.00", "GBP=0.5", "USD=2"}));
    QCOMPARE(form->cur2->EntryText(form->cur2->Selection()), QStringLiteral("GBP British Pound"));
    QCOMPARE(form->ed2->text(), QStringLiteral("0.50"));
    QCOMPARE(form->lab_update->text(), stale.Label() + Checking);
    QCOMPARE(form->Image4->Picture().pixel(0, 0), qRgb(100, 10, 20));
    QCOMPARE(server->RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});
    QCOMPARE(ended.count(), 0);

    form.reset();
    server.reset();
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
    QSignalSpy ended(&form, &TForm2::RefreshEnded);

    QCOMPARE(TForm2Probe::Converter(form).RateList().value(1), QStringLiteral("JPY=160.5"));
    QCOMPARE(form.ed2->text(), QStringLiteral("160.50"));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(250, 10, 20));
    // The refresh has ended and is gone once the window is made: nothing is
    // left that could announce a file later. What it may have posted before
    // it went is delivered now, and must be nothing.
    QVERIFY2(!TForm2Probe::Refreshing(form), "the window opened with its refresh still going");
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rates.count(), 0);
    QCOMPARE(banner.count(), 0);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// A server that answers once the window is open: the window opens with the
// old rates and takes the new ones when they come, keeping the chosen
// currencies by code and the focus, and showing their date; then it draws
// the new banner.
void TestLateRefresh::lateAnswerIsTakenInPlace()
{
    TTestHttpServer server;
    THeldAnswer answer;
    server.Server().Get("/ezb/c_rates.php", answer.Serve(server, 200, NewRates));
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;

    TForm2 form(stale.Options);
    QSignalSpy rates(&form, &TForm2::RatesTaken);
    QSignalSpy banner(&form, &TForm2::BannerTaken);
    QSignalSpy ended(&form, &TForm2::RefreshEnded);
    QCOMPARE(TForm2Probe::Converter(form).RateList().value(1), QStringLiteral("GBP=0.5"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The user picks the dollar in the second picker, which keeps the focus.
    form.cur2->setFocus(Qt::MouseFocusReason);
    form.cur2->setCurrentIndex(2);
    QCOMPARE(form.ed2->text(), QStringLiteral("2.00"));
    const QString oldLabel = form.lab_update->text();
    QCOMPARE(oldLabel, stale.Label() + Checking);

    answer.Release();
    QTRY_COMPARE_WITH_TIMEOUT(rates.count(), 1, 30000);
    QCOMPARE(TForm2Probe::Converter(form).RateList().value(4), QStringLiteral("USD=1.0841"));
    QCOMPARE(form.cur1->count(), 5);
    QCOMPARE(form.cur2->count(), 5);
    QCOMPARE(form.cur1->EntryText(form.cur1->Selection()), QStringLiteral("EUR Euro"));
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("USD US Dollar"));
    QCOMPARE(form.ed1->text(), QStringLiteral("1.00"));
    QCOMPARE(form.ed2->text(), QStringLiteral("1.08"));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QVERIFY(form.lab_update->text() != oldLabel);
    QCOMPARE(QApplication::focusWidget(), form.cur2);

    QTRY_COMPARE_WITH_TIMEOUT(banner.count(), 1, 30000);
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(250, 10, 20));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
    QCOMPARE(form.lab_update->text(), stale.Label());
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
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("GBP British Pound"));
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
// nothing on screen, even where the same failure at start-up is reported;
// the label then reads as after a refresh that failed in time.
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
    QSignalSpy ended(&form, &TForm2::RefreshEnded);
    QCOMPARE(form.lab_update->text(), held == QLatin1String("rates") ? label + Checking : label);
    QCOMPARE(ended.count(), 0);

    answer.Release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);

    QCOMPARE(dialogs.Shown.size(), 0);
    QCOMPARE(rates.count(), 0);
    QCOMPARE(banner.count(), 0);
    QCOMPARE(TForm2Probe::Converter(form).RateList().ToStringList(),
             (QStringList{"EUR=1.00", "GBP=0.5", "USD=2"}));
    QCOMPARE(form.ed2->text(), QStringLiteral("0.50"));
    QCOMPARE(form.lab_update->text(), label);
    QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(100, 10, 20));
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(stale.Folder.Path()), stale.Files);
}

// The label's "checking" is the rate fetch's: once that has failed late, the
// label reads as after a start whose rate fetch failed in time, while the
// banner's fetch still waits.
void TestLateRefresh::checkingEndsWithTheRateFetch()
{
    TTestHttpServer server;
    THeldAnswer rates;
    THeldAnswer counter; // never let go: it answers when the server stops
    server.Server().Get("/ezb/c_rates.php", rates.Serve(server, 404, "missing"));
    server.Server().Get("/banner/banners/count.txt", counter.Serve(server, 200, "1"));
    server.Start();
    TTestHttpServer failing;
    failing.Server().Get("/ezb/c_rates.php",
                         TestRoutes::Route(failing, QStringLiteral("/missing")));
    failing.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;
    QString early;
    {
        TMainOptions options = stale.Options;
        options.ServerUrl = failing.Url();
        options.StartUpTime = 30s;
        early = TForm2(options).lab_update->text();
    }
    QCOMPARE(early, stale.Label());

    TForm2 form(stale.Options);
    QSignalSpy ended(&form, &TForm2::RefreshEnded);
    QCOMPARE(form.lab_update->text(), early + Checking);
    QElapsedTimer sinceAnswer;
    rates.Release();
    sinceAnswer.start();
    QTRY_COMPARE_WITH_TIMEOUT(form.lab_update->text(), early, 5000);

    QVERIFY2(sinceAnswer.elapsed() < 1000, qPrintable(QString::number(sinceAnswer.elapsed())));
    QTRY_VERIFY(server.RequestedPaths().contains(QStringLiteral("/banner/banners/count.txt")));
    QCOMPARE(ended.count(), 0);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// A rate fetch that failed before the window opened, while the banner's
// still waits, leaves no "checking" in the label from the first.
void TestLateRefresh::rateFetchOverBeforeTheWindowOpens()
{
    TTestHttpServer server;
    THeldAnswer counter; // never let go: it answers when the server stops
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/missing")));
    server.Server().Get("/banner/banners/count.txt", counter.Serve(server, 200, "1"));
    server.Start();
    const TStaleFolder stale(server);
    TDialogRecorder dialogs;
    TForm2 form(stale.Options);
    QSignalSpy ended(&form, &TForm2::RefreshEnded);
    QVERIFY(TForm2Probe::Refreshing(form));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// Stale rates that the refresh does not fetch are not being checked: the
// label never says so, although the rest of the refresh still waits behind
// the window (the banner's answer, or the UN's).
void TestLateRefresh::noCheckingWithoutARateFetch_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("rates.dat cannot be replaced") << "read-only";
    QTest::newRow("its place in the user's store is a folder") << "store folder";
    QTest::newRow("no rate address") << "no address";
}

void TestLateRefresh::noCheckingWithoutARateFetch()
{
    QFETCH(QString, why);
    TTestHttpServer server;
    THeldAnswer held; // never let go: it answers when the server stops
    server.Server().Get("/ezb/c_rates.php", TestRoutes::Route(server, QStringLiteral("/missing")));
    server.Server().Get("/banner/banners/count.txt", held.Serve(server, 200, "1"));
    server.Server().Get("/un/rates.xml", held.Serve(server, 404, "missing"));
    server.Start();
    const TStaleFolder stale(server);
    TMainOptions options = stale.Options;
    // The window opens at once, before the refresh's worker has got far.
    options.StartUpTime = 0ms;
    std::optional<TUnreplaceableFile> readOnly;
    if (why == QLatin1String("read-only")) {
        readOnly.emplace(stale.Folder.RateFile());
        if (!readOnly->Made)
            QSKIP("this file system keeps no file from its owner");
        QVERIFY(!MayReplaceFile(stale.Folder.RateFile()));
    } else if (why == QLatin1String("store folder")) {
        TDataPaths paths =
            ResolveDataPaths(options.ExecutablePath, [](const QString &) { return true; });
        const QString store = stale.Folder.FilePath(QStringLiteral("store"));
        QVERIFY(QDir().mkpath(store + QStringLiteral("/rates.dat")));
        paths.Rates.Write = store + QStringLiteral("/rates.dat");
        options.Paths = paths;
    } else {
        // The banner is on the maker's server too: the UN's table waits.
        options.ServerUrl.clear();
        options.WorldRatesUrl = server.Url() + QStringLiteral("/un/rates.xml");
    }
    TDialogRecorder dialogs;

    TForm2 form(options);
    QVERIFY(TForm2Probe::Refreshing(form));
    QCOMPARE(form.lab_update->text(), stale.Label());
    QCOMPARE(form.ed2->text(), QStringLiteral("0.50"));
    // Nor later, once the fetch still waiting has been asked for.
    const QString waiting = why == QLatin1String("no address")
                                ? QStringLiteral("/un/rates.xml")
                                : QStringLiteral("/banner/banners/count.txt");
    QTRY_VERIFY(server.RequestedPaths().contains(waiting));
    QCoreApplication::processEvents();
    QCOMPARE(form.lab_update->text(), stale.Label());
    QVERIFY(!server.RequestedPaths().contains(QStringLiteral("/ezb/c_rates.php")));
    QVERIFY(TForm2Probe::Refreshing(form));
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(dialogs.Shown.size(), 0);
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

    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("GBP British Pound"));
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
    QCOMPARE(form->lab_update->text(), stale.Label() + Checking);

    // Closing stops the transfer and waits for the thread.
    form.reset();
    answer.Release();

    QCOMPARE(server.RequestedPaths(), QStringList{QStringLiteral("/ezb/c_rates.php")});
    QCOMPARE(ReadWholeFile(stale.Folder.RateFile()), OldRates);
    QCOMPARE(FolderEntries(stale.Folder.Path()), stale.Files);
    QCOMPARE(dialogs.Shown.size(), 0);
}

// The first start, with no rate file: the information box is open while
// the refresh brings the rates, and the refresh is not held up by it; once
// the box is closed the window takes them in.
void TestLateRefresh::firstStartWithTheInformationBox()
{
    TTestHttpServer server;
    THeldAnswer answer;
    server.Server().Get("/ezb/c_rates.php", answer.Serve(server, 200, NewRates));
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    TProgramFolder folder;
    TMainOptions options = folder.Options(server.Url());
    options.StartUpTime = ShortBudget;
    const QString rateFile = folder.RateFile();
    TBoxCloser closer([&answer, &rateFile] {
        // The box is open: now the answer comes, and the refresh writes
        // the file while the box waits for its user.
        answer.Release();
        return QFileInfo(rateFile).isFile();
    });

    TForm2 form(options);

    QCOMPARE(closer.Text, QStringLiteral("No currency conversion rates have been found!"));
    QVERIFY2(closer.InTime, "the refresh did not write the rates while the box was open");
    QTRY_COMPARE_WITH_TIMEOUT(TForm2Probe::Converter(form).RateList().size(), qsizetype(5), 30000);
    QCOMPARE(form.cur2->EntryText(form.cur2->Selection()), QStringLiteral("JPY Japanese Yen"));
    QCOMPARE(form.ed2->text(), QStringLiteral("160.50"));
    QCOMPARE(form.lab_update->text(), QStringLiteral("Last conversion rate update: ")
                                          + FormatFileDate(GetFileDate(rateFile), QLocale()));
    QCOMPARE(ReadWholeFile(rateFile), NewRates);
}

// The rates come at once but the disk takes its time to write them: the
// window opens within its budget with the old rates, and takes the new ones
// in once they are on disk.
void TestLateRefresh::slowDiskDoesNotHoldTheWindow()
{
    TTestHttpServer server;
    TestRoutes::ServeBody(server, "/ezb/c_rates.php", NewRates);
    TestRoutes::ServeOneBanner(server, Picture(250));
    server.Start();
    TStaleFolder stale(server);
    std::atomic<bool> writing{false};
    std::atomic<bool> release{false};
    stale.Options.WriteFile = [&](const QString &fileName, const QByteArray &bytes) {
        writing = true;
        // Bounded, so that a window that waits for the write still opens
        // and the test fails instead of hanging.
        for (int i = 0; i < 2000 && !release; ++i)
            std::this_thread::sleep_for(10ms);
        return ReplaceFileContents(fileName, bytes);
    };
    // The program's own budget: the fetch is well over within it, the
    // write is not.
    stale.Options.StartUpTime = StartUpBudget;
    TDialogRecorder dialogs;

    auto form = std::make_unique<TForm2>(stale.Options);
    const bool heldWhenOpened = writing && !release;
    QSignalSpy rates(form.get(), &TForm2::RatesTaken);
    QVERIFY2(heldWhenOpened, "the window waited for the write");
    QCOMPARE(TForm2Probe::Converter(*form).RateList().value(1), QStringLiteral("GBP=0.5"));
    QCOMPARE(form->lab_update->text(), stale.Label() + Checking);

    release = true;
    QTRY_COMPARE_WITH_TIMEOUT(rates.count(), 1, 30000);
    QCOMPARE(TForm2Probe::Converter(*form).RateList().value(1), QStringLiteral("JPY=160.5"));
    QCOMPARE(form->lab_update->text(), stale.Label());
    QCOMPARE(dialogs.Shown.size(), 0);
}

QTEST_MAIN(TestLateRefresh)
#include "test_late_refresh.moc"
