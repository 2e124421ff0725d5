// The rate details window as a whole, opened from the main window of a
// program that fetches from a loopback server: the pair's rates and their
// origins, the chart of the kept history and what a screen reader hears of
// it, a check from the window, hostile history bodies, the whole history on
// demand with its cancel, and a close while a fetch stalls.

#include "TestConfig.h"
#include "TestFeeds.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TRateChart.h"
#include "core/Edition.h"
#include "core/U_DateTime.h"
#include "core/U_RateHistory.h"
#include "core/U_WorldRates.h"
#include "details/F_Details.h"
#include "online/U_History.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string RatesPath = "/ezb/c_rates.php";
const std::string WorldPath = "/un/rates.xml";
const std::string NinetyDaysPath = "/ecb/eurofxref-hist-90d.xml";
const std::string WholePath = "/ecb/eurofxref-hist.xml";

QDate Yesterday()
{
    return TestFeeds::Today().addDays(-1);
}

// The daily feed with its dollar at another rate.
QByteArray FeedWithDollarAt(const QByteArray &rate)
{
    QByteArray feed = TestFeeds::DailyFeed();
    const QByteArray dollar = "currency='USD' rate='1.1415'";
    if (!feed.contains(dollar))
        qFatal("the daily feed has no dollar at 1.1415");
    return feed.replace(dollar, "currency='USD' rate='" + rate + "'");
}

// The 90 days with the bank's first day after the oldest, as a whole
// history of a few days would be.
QByteArray SmallWholeHistory()
{
    QByteArray body = TestFeeds::NinetyDays();
    const qsizetype end = body.lastIndexOf("</Cube></gesmes:Envelope>");
    if (end < 0)
        qFatal("the 90 days do not end as the bank's feed does");
    return body.insert(end, "<Cube time=\"1999-01-04\"><Cube currency=\"USD\" rate=\"1.1789\"/>"
                            "<Cube currency=\"JPY\" rate=\"133.73\"/></Cube>");
}

// Each day's rates in a history body, read without the program's reader.
std::map<QDate, std::map<QString, double>> DaysOf(const QByteArray &body)
{
    std::map<QDate, std::map<QString, double>> days;
    static const QRegularExpression day(QStringLiteral("<Cube time=\"([0-9-]{10})\">(.*?)</Cube>"));
    static const QRegularExpression rate(
        QStringLiteral("<Cube currency=\"([A-Z]{3})\" rate=\"([0-9.]+)\"/>"));
    for (const QRegularExpressionMatch &d : day.globalMatch(QString::fromLatin1(body))) {
        auto &rates = days[QDate::fromString(d.captured(1), Qt::ISODate)];
        for (const QRegularExpressionMatch &r : rate.globalMatch(d.captured(2)))
            rates[r.captured(1)] = r.captured(2).toDouble();
    }
    return days;
}

// Units of second per one first on each day the body quotes both.
std::map<QDate, double> PairRates(const QByteArray &body, const QString &first,
                                  const QString &second)
{
    std::map<QDate, double> pair;
    for (const auto &[day, rates] : DaysOf(body)) {
        const auto rateOf = [&rates](const QString &code) -> std::optional<double> {
            if (code == QLatin1String("EUR"))
                return 1.0;
            const auto found = rates.find(code);
            return found == rates.end() ? std::nullopt : std::optional(found->second);
        };
        const std::optional<double> a = rateOf(first);
        const std::optional<double> b = rateOf(second);
        if (a && b)
            pair[day] = *b / *a;
    }
    return pair;
}

// A loopback server at the addresses the program fetches from (the daily
// feed, the UN table, the 90 days and the whole history), whose answers the
// test changes while the program runs: a body, a status, an answer held
// back, or a body that stops after part of it until the server stops.
class TRateServer
{
public:
    struct TAnswer
    {
        QByteArray Body;
        int Status = 200;
        bool Held = false;         // waits until the answer is changed again
        qsizetype StallAfter = -1; // sends that much of the body, then nothing
    };

    TRateServer()
    {
        Set(RatesPath, {TestFeeds::DailyFeed()});
        Set(WorldPath, {TestFeeds::WorldTableOfThisMonth()});
        Set(NinetyDaysPath, {TestFeeds::NinetyDays()});
        Set(WholePath, {{}, 404});
        for (const std::string &path : {RatesPath, WorldPath, NinetyDaysPath, WholePath})
            FServer.Server().Get(
                path, [this, path](const httplib::Request &, httplib::Response &response) {
                    Answer(path, response);
                });
        FServer.Start();
    }

    void Set(const std::string &path, TAnswer answer)
    {
        const std::lock_guard lock(FMutex);
        FAnswers[path] = std::move(answer);
    }

    QString Url() const { return FServer.Url(); }
    QString UrlOf(const std::string &path) const { return Url() + QString::fromStdString(path); }
    int RequestCount() const { return FServer.RequestCount(); }
    int RequestCount(const std::string &path) const
    {
        return int(FServer.RequestedPaths().count(QString::fromStdString(path)));
    }

private:
    TAnswer Current(const std::string &path)
    {
        const std::lock_guard lock(FMutex);
        return FAnswers[path];
    }

    void Answer(const std::string &path, httplib::Response &response)
    {
        TAnswer answer = Current(path);
        while (answer.Held) {
            if (FServer.WaitUntilStopping(20ms)) {
                response.status = 503;
                return;
            }
            answer = Current(path);
        }
        response.status = answer.Status;
        if (answer.StallAfter < 0) {
            response.set_content(answer.Body.toStdString(), "text/xml");
            return;
        }
        const auto body = std::make_shared<std::string>(answer.Body.toStdString());
        const auto part = size_t(answer.StallAfter);
        response.set_content_provider(
            body->size(), "text/xml",
            [this, body, part](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0 && part > 0) {
                    sink.write(body->data(), part);
                    return true;
                }
                FServer.WaitUntilStopping(30s);
                return false;
            });
    }

    std::mutex FMutex;
    std::map<std::string, TAnswer> FAnswers;
    TTestHttpServer FServer; // last: stopped before the answers go
};

// The program started in a folder of its own against the server, with the
// details window made on its first opening as the application makes it.
// The server outlives the window, which is closed first.
struct TProgram
{
    TRateServer Server;
    TProgramFolder Folder;
    TDialogRecorder Dialogs;
    TMainOptions Options;
    std::unique_ptr<TForm2> Form;

    TProgram()
    {
        Options = Folder.Options(Server.Url());
        Options.WorldRatesUrl = Server.UrlOf(WorldPath);
        Options.HistoryUrl = Server.UrlOf(NinetyDaysPath);
        // A stalled answer stays stalled until the test ends it.
        Options.Download = QuickDownloadOptions();
        Options.Download.StallTimeout = 30s;
    }
    ~TProgram() { Form.reset(); }

    QString HistoryFile() const { return Folder.FilePath(QStringLiteral("rates-history.dat")); }

    // Starts and shows the main window.
    bool Start()
    {
        Form = std::make_unique<TForm2>(Options);
        TForm2 *form2 = Form.get();
        Form->SetDetailsWindow([form2, form4 = static_cast<TForm4 *>(nullptr)]() mutable {
            if (!form4)
                form4 = new TForm4(form2);
            return form4;
        });
        Form->show();
        return QTest::qWaitForWindowActive(Form.get());
    }

    // The start's refresh, the history's fetch with it, has ended.
    bool Settled() const
    {
        for (int i = 0; i < 400 && TForm2Probe::Refreshing(*Form); ++i)
            QTest::qWait(50);
        return !TForm2Probe::Refreshing(*Form);
    }

    // F2 in the main window, as a user opens the details.
    TForm4 *Open()
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Form.get(), Qt::Key_F2);
        TForm4 *details = Form->DetailsWindow();
        if (!details || !QTest::qWaitForWindowActive(details))
            return nullptr;
        return details;
    }

    TRateChart *Chart() const
    {
        TForm4 *details = Form->DetailsWindow();
        return details ? qobject_cast<TRateChart *>(details->Chart()) : nullptr;
    }

    void Choose(TCurrencyPicker *picker, const QString &code) const
    {
        for (int i = 0; i < picker->count(); ++i)
            if (picker->EntryCode(i) == code)
                picker->setCurrentIndex(i); // as the user's choice
    }
    void ChoosePair(const QString &first, const QString &second) const
    {
        Choose(Form->cur1, first);
        Choose(Form->cur2, second);
    }
};

QAccessibleInterface *ChartReader(TRateChart *chart)
{
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(chart);
    return reader && reader->role() == QAccessible::Chart ? reader : nullptr;
}

QString FocusedDay(TRateChart *chart)
{
    QAccessibleInterface *focused = ChartReader(chart)->focusChild();
    return focused ? focused->text(QAccessible::Name) : QStringLiteral("(nothing focused)");
}

// A rate as the chart writes it, to the decimals its pair's size gives
// (five significant digits of the largest rate, at least two).
QString ChartRate(double rate, int decimals)
{
    return QLocale().toString(rate, 'f', decimals);
}

// What the chart says of a range of days: its first and last day, the
// lowest and highest rate and their days, and the change.
QString ExpectedSummary(const std::map<QDate, double> &days, int decimals)
{
    const TEditionTexts &edition = Edition();
    auto lowest = days.begin();
    auto highest = days.begin();
    for (auto at = days.begin(); at != days.end(); ++at) {
        if (at->second < lowest->second)
            lowest = at;
        if (at->second > highest->second)
            highest = at;
    }
    const double first = days.begin()->second;
    const double last = days.rbegin()->second;
    const double change = (last / first - 1) * 100;
    const QString percent = QLocale().toString(std::abs(change), 'f', 1);
    const QString changeText =
        percent == QLocale().toString(0.0, 'f', 1)
            ? edition.ChartUnchanged
            : (change > 0 ? edition.ChartUp : edition.ChartDown).arg(percent);
    return edition.ChartSummary.arg(
        FormatWorldDay(days.begin()->first), FormatWorldDay(days.rbegin()->first),
        ChartRate(lowest->second, decimals), FormatWorldDay(lowest->first),
        ChartRate(highest->second, decimals), FormatWorldDay(highest->first), changeText);
}

QByteArray KeptFile(const TProgram &program, const char *name)
{
    return ReadWholeFile(program.Folder.FilePath(QString::fromLatin1(name)));
}

} // namespace

class TestDetailsRefresh : public QObject
{
    Q_OBJECT

private slots:
    void pairRatesAndOrigins_data();
    void pairRatesAndOrigins();
    void chartOfTheKeptHistory_data();
    void chartOfTheKeptHistory();
    void checkFromTheDetails_data();
    void checkFromTheDetails();
    void hostileHistoryKeepsTheFile_data();
    void hostileHistoryKeepsTheFile();
    void wholeHistoryOnDemand_data();
    void wholeHistoryOnDemand();
    void checkEndingAfterTheWholeHistory();
    void closeWhileAFetchStalls_data();
    void closeWhileAFetchStalls();
};

// The pair's rate both ways and where each side's rate comes from, as the
// start fetched them: the bank's dollar, the UN's peso crossed through that
// dollar, and the CFA franc at its parity, which the chart says in words.
void TestDetailsRefresh::pairRatesAndOrigins_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("forward");
    QTest::addColumn<QString>("backward");
    QTest::addColumn<QString>("origin");

    const TEditionTexts &edition = Edition();
    const QDate today = TestFeeds::Today();
    const QDate month(today.year(), today.month(), 1);
    QTest::newRow("EUR/USD") << "USD"
                             << "1 EUR = 1.1415 USD"
                             << "1 USD = 0.87604 EUR"
                             << edition.DetailsCentralBankOrigin.arg(
                                    QStringLiteral("USD"),
                                    FormatDay(QDate::currentDate(), QLocale()));
    // 1539 pesos per dollar at 1.1415 dollars per euro.
    QTest::newRow("EUR/ARS") << "ARS"
                             << "1 EUR = 1,756.77 ARS"
                             << "1 ARS = 0.000569227 EUR"
                             << edition.DetailsWorldOrigin.arg(QStringLiteral("ARS"),
                                                               FormatDay(month, QLocale()));
    QTest::newRow("EUR/XOF") << "XOF"
                             << "1 EUR = 655.957 XOF"
                             << "1 XOF = 0.00152449 EUR"
                             << edition.DetailsParityOrigin.arg(QStringLiteral("XOF"),
                                                                QStringLiteral("655.957"));
}

void TestDetailsRefresh::pairRatesAndOrigins()
{
    QFETCH(QString, second);
    QFETCH(QString, forward);
    QFETCH(QString, backward);
    QFETCH(QString, origin);

    TProgram program;
    QVERIFY(program.Start());
    QVERIFY(program.Settled());
    program.ChoosePair(QStringLiteral("EUR"), second);
    TForm4 *details = program.Open();
    QVERIFY(details);
    QCOMPARE(details->lab_forward->text(), forward);
    QCOMPARE(details->lab_backward->text(), backward);
    QCOMPARE(details->lab_origin1->text(), Edition().DetailsEuroOrigin.arg(QStringLiteral("EUR")));
    QCOMPARE(details->lab_origin2->text(), origin);
    QVERIFY(details->lab_cross->isHidden());

    TRateChart *chart = program.Chart();
    QVERIFY(chart);
    QAccessibleInterface *reader = ChartReader(chart);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name),
             Edition().ChartName.arg(QStringLiteral("EUR"), second));
    const QString description = reader->text(QAccessible::Description);
    if (second == QLatin1String("XOF")) {
        // A parity is said, not drawn: no days to walk through.
        QCOMPARE(chart->Series().Kind, TSeriesKind::Fixed);
        QCOMPARE(description, Edition().ChartFixed.arg(QStringLiteral("EUR"),
                                                       QStringLiteral("655.957"), second));
        QCOMPARE(reader->childCount(), 0);
    } else if (second == QLatin1String("ARS")) {
        // The UN's one month, crossed through the bank's dollar of its day.
        QCOMPARE(chart->Series().Kind, TSeriesKind::Monthly);
        const QDate month(TestFeeds::Today().year(), TestFeeds::Today().month(), 1);
        const std::map<QDate, double> dollar =
            PairRates(TestFeeds::NinetyDays(), QStringLiteral("EUR"), QStringLiteral("USD"));
        auto before = dollar.upper_bound(month);
        QVERIFY(before != dollar.begin());
        --before;
        QCOMPARE(description, Edition().ChartMonthlySummary.arg(Edition().ChartPoint.arg(
                                  FormatWorldDay(month), ChartRate(1539 * before->second, 2))));
    } else {
        QCOMPARE(chart->Series().Kind, TSeriesKind::Daily);
        QCOMPARE(reader->childCount(), 64);
    }
    QCOMPARE(program.Dialogs.Shown.size(), 0);
}

// The 90 days fetched at the start are kept and charted: a screen reader
// hears the range's lowest and highest rate with their days, and End then
// Left on the chart the newest day and the one before. The history comes
// while the details window is already open, and the chart takes it in.
void TestDetailsRefresh::chartOfTheKeptHistory_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("decimals"); // of the chart's rates

    QTest::newRow("EUR/USD, the bank's rates") << "EUR"
                                               << "USD" << 4;
    QTest::newRow("USD/JPY, crossed through the euro") << "USD"
                                                       << "JPY" << 2;
}

void TestDetailsRefresh::chartOfTheKeptHistory()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, decimals);

    const QByteArray ninetyDays = TestFeeds::NinetyDays();
    TProgram program;
    program.Server.Set(NinetyDaysPath, {ninetyDays, 200, true});
    QVERIFY(program.Start());
    program.ChoosePair(first, second);
    TForm4 *details = program.Open();
    QVERIFY(details);
    TRateChart *chart = program.Chart();
    QVERIFY(chart);
    QAccessibleInterface *reader = ChartReader(chart);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Description), Edition().ChartEmpty);

    program.Server.Set(NinetyDaysPath, {ninetyDays});
    QVERIFY(program.Settled());
    QCOMPARE(program.Server.RequestCount(NinetyDaysPath), 1);
    const std::optional<TRateHistory> served =
        ReadHistoryFeed(ninetyDays, TestFeeds::Today(), HistoryFeed::MaxSize);
    QVERIFY(served);
    QCOMPARE(ReadRateHistoryFile(program.HistoryFile()), *served);

    const std::map<QDate, double> days = PairRates(ninetyDays, first, second);
    QCOMPARE(days.size(), std::size_t(64));
    QCOMPARE(days.rbegin()->first, Yesterday());
    QTRY_COMPARE(reader->text(QAccessible::Description), ExpectedSummary(days, decimals));
    QCOMPARE(reader->text(QAccessible::Name), Edition().ChartName.arg(first, second));

    chart->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(chart->hasFocus());
    QTest::keyClick(chart, Qt::Key_End);
    const auto newest = days.rbegin();
    QCOMPARE(FocusedDay(chart), Edition().ChartPoint.arg(FormatWorldDay(newest->first),
                                                         ChartRate(newest->second, decimals)));
    QTest::keyClick(chart, Qt::Key_Left);
    const auto before = std::next(newest);
    QCOMPARE(FocusedDay(chart), Edition().ChartPoint.arg(FormatWorldDay(before->first),
                                                         ChartRate(before->second, decimals)));
    // An amount typed in the main window keeps the chart where it was: the
    // pair is the same.
    QTest::keyClicks(program.Form->ed1, QStringLiteral("7"));
    QCOMPARE(FocusedDay(chart), Edition().ChartPoint.arg(FormatWorldDay(before->first),
                                                         ChartRate(before->second, decimals)));
    QCOMPARE(program.Dialogs.Shown.size(), 0);
}

// F5 in the details window, or its Check now button, asks every source
// again: a newer daily table comes into both windows, a failure is said in
// the bank's check line; a second press at once asks no server.
void TestDetailsRefresh::checkFromTheDetails_data()
{
    QTest::addColumn<bool>("button"); // Check now; F5 otherwise
    QTest::addColumn<int>("status");

    QTest::newRow("F5, a newer table") << false << 200;
    QTest::newRow("Check now, a newer table") << true << 200;
    QTest::newRow("F5, 503") << false << 503;
    QTest::newRow("Check now, 503") << true << 503;
}

void TestDetailsRefresh::checkFromTheDetails()
{
    QFETCH(bool, button);
    QFETCH(int, status);

    TProgram program;
    QVERIFY(program.Start());
    QVERIFY(program.Settled());
    TForm2 &form = *program.Form;
    form.ed1->setFocus();
    form.ed1->selectAll();
    QTest::keyClicks(form.ed1, QStringLiteral("100"));
    QCOMPARE(form.ed2->text(), QStringLiteral("114.15"));
    TForm4 *details = program.Open();
    QVERIFY(details);
    QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.1415 USD"));
    const QByteArray rates = KeptFile(program, "rates.dat");

    program.Server.Set(RatesPath, {FeedWithDollarAt("1.2345"), status});
    const int asked = program.Server.RequestCount(RatesPath);
    QSignalSpy started(&form, &TForm2::CheckStarted);
    QSignalSpy ended(&form, &TForm2::CheckEnded);
    const auto press = [&] {
        if (button)
            QTest::mouseClick(details->btn_check, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    };
    press();
    // Its end is told through the event loop: until then the button waits.
    QCOMPARE(started.count(), 1);
    QVERIFY(details->Checking());
    QVERIFY(!details->btn_check->isEnabled());
    QCOMPARE(details->btn_check->text(), Edition().DetailsChecking);
    QVERIFY(ended.wait(20000));
    QCOMPARE(program.Server.RequestCount(RatesPath), asked + 1);
    QVERIFY(!details->Checking());
    QVERIFY(details->btn_check->isEnabled());

    const QDate today = TestFeeds::Today();
    if (status == 200) {
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.2345 USD"));
        QCOMPARE(details->lab_backward->text(), QStringLiteral("1 USD = 0.810045 EUR"));
        QCOMPARE(form.ed2->text(), QStringLiteral("123.45"));
        QVERIFY2(details->lab_check_ecb->text().endsWith(
                     Edition().DetailsNewer.arg(FormatDay(today, QLocale()))),
                 qPrintable(details->lab_check_ecb->text()));
    } else {
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.1415 USD"));
        QCOMPARE(form.ed2->text(), QStringLiteral("114.15"));
        QCOMPARE(KeptFile(program, "rates.dat"), rates);
        QVERIFY2(details->lab_check_ecb->text().endsWith(Edition().DetailsHttpStatus.arg(503)),
                 qPrintable(details->lab_check_ecb->text()));
    }

    // Again at once: the last check's outcome is the answer.
    const int requests = program.Server.RequestCount();
    press();
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 1);
    QCOMPARE(program.Server.RequestCount(), requests);
    QCOMPARE(program.Dialogs.Shown.size(), 0);
}

// Whatever the history's address sends that is not a sane history, the
// kept history stays byte for byte, the window charts it, and the rates
// come all the same.
void TestDetailsRefresh::hostileHistoryKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("body");

    const QByteArray good = TestFeeds::NinetyDays();
    QTest::newRow("a web page") << TestRoutes::HtmlPage;
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    QTest::newRow("dated three days ahead") << TestFeeds::NinetyDays(TestFeeds::Today().addDays(3));
}

void TestDetailsRefresh::hostileHistoryKeepsTheFile()
{
    QFETCH(QByteArray, body);

    // Last autumn's 64 days, kept nine hours ago: due again.
    const QDate oldNewest = Yesterday().addDays(-200);
    const std::optional<TRateHistory> old =
        ReadHistoryFeed(TestFeeds::NinetyDays(oldNewest), TestFeeds::Today(), HistoryFeed::MaxSize);
    QVERIFY(old);
    const QByteArray kept = RateHistoryText(*old);
    TProgram program;
    program.Folder.WriteFile(QStringLiteral("rates-history.dat"), kept);
    TProgramFolder::SetFileTime(program.HistoryFile(),
                                QDateTime::currentDateTime().addSecs(-9 * 3600));
    program.Server.Set(NinetyDaysPath, {body});
    QVERIFY(program.Start());
    QVERIFY(program.Settled());

    QCOMPARE(program.Server.RequestCount(NinetyDaysPath), 1);
    QCOMPARE(ReadWholeFile(program.HistoryFile()), kept);
    QCOMPARE(KeptFile(program, "rates.dat"), TestFeeds::DailyRates());
    QCOMPARE(FolderEntries(program.Folder.Path()),
             (QStringList{QStringLiteral("rates-history.dat"), QStringLiteral("rates.dat"),
                          QStringLiteral("un-rates.dat")}));
    const std::optional<TSourceCheck> check = program.Form->LastCheck(TRateSource::History);
    QVERIFY(check);
    QCOMPARE(check->Result, TCheckResult::Refused);

    TForm4 *details = program.Open();
    QVERIFY(details);
    QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.1415 USD"));
    const QString refused = Edition().DetailsRefused.section(QStringLiteral("%1"), 0, 0);
    QVERIFY2(details->lab_check_history->text().contains(refused),
             qPrintable(details->lab_check_history->text()));
    TRateChart *chart = program.Chart();
    QVERIFY(chart);
    QVERIFY(!chart->Series().Points.empty());
    QCOMPARE(chart->Series().Points.back().Day, oldNewest);
    QCOMPARE(program.Dialogs.Shown.size(), 0);
}

// The whole history on demand from the details window: its progress, its
// end, and the chart's range "all" reaching back to the bank's first day;
// or a cancel while the server stalls, which ends the fetch and keeps the
// kept history byte for byte.
void TestDetailsRefresh::wholeHistoryOnDemand_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("fetched to its end") << false;
    QTest::newRow("cancelled while the server stalls") << true;
}

void TestDetailsRefresh::wholeHistoryOnDemand()
{
    QFETCH(bool, cancel);

    const QByteArray whole = SmallWholeHistory();
    TProgram program;
    program.Server.Set(WholePath, {whole, 200, false, cancel ? whole.size() / 2 : -1});
    QVERIFY(program.Start());
    QVERIFY(program.Settled());
    program.ChoosePair(QStringLiteral("EUR"), QStringLiteral("USD"));
    TForm4 *details = program.Open();
    QVERIFY(details);
    TRateChart *chart = program.Chart();
    QVERIFY(chart);
    QCOMPARE(chart->Series().Points.size(), std::size_t(64));
    const QByteArray kept = ReadWholeFile(program.HistoryFile());
    const QStringList files = FolderEntries(program.Folder.Path());

    QTest::mouseClick(details->btn_whole, Qt::LeftButton);
    QVERIFY(details->FetchingWholeHistory());
    QVERIFY(details->pb_whole->isVisible());
    QVERIFY(details->btn_cancel->isVisible());
    QVERIFY(!details->btn_whole->isEnabled());

    if (!cancel) {
        QTRY_VERIFY_WITH_TIMEOUT(!details->FetchingWholeHistory(), 20000);
        QCOMPARE(program.Server.RequestCount(WholePath), 1);
        QVERIFY(!details->pb_whole->isVisible());
        const TRateHistory history = ReadRateHistoryFile(program.HistoryFile());
        QVERIFY(history.Whole);
        QCOMPARE(history.FirstDay(), RateHistory::FirstDay());
        QCOMPARE(history.LastDay(), Yesterday());
        QVERIFY2(details->lab_check_history->text().endsWith(
                     Edition().DetailsNewer.arg(FormatDay(Yesterday(), QLocale()))),
                 qPrintable(details->lab_check_history->text()));
        // A year back from the newest day leaves 1999 out; "all" reaches it.
        QCOMPARE(chart->Series().Points.size(), std::size_t(65));
        QVERIFY(chart->Series().Points[size_t(chart->RangeBegin())].Day > RateHistory::FirstDay());
        details->cb_range->setCurrentIndex(int(TChartRange::All));
        QCOMPARE(chart->Range(), TChartRange::All);
        QCOMPARE(chart->RangeBegin(), 0);
        QCOMPARE(chart->Series().Points.front().Day, RateHistory::FirstDay());
        QVERIFY(ChartReader(chart)
                    ->text(QAccessible::Description)
                    .startsWith(FormatWorldDay(RateHistory::FirstDay())));
        return;
    }

    // Half of it has come, announced as the whole's size.
    QTRY_VERIFY_WITH_TIMEOUT(details->pb_whole->maximum() > 0, 20000);
    QVERIFY(details->pb_whole->value() > 0);
    QVERIFY(details->pb_whole->value() < details->pb_whole->maximum());
    QTest::mouseClick(details->btn_cancel, Qt::LeftButton);
    QVERIFY(!details->FetchingWholeHistory());
    QVERIFY(!details->pb_whole->isVisible());
    QVERIFY(details->btn_whole->isEnabled());
    QTest::qWait(300);
    QVERIFY(!details->FetchingWholeHistory());
    QCOMPARE(ReadWholeFile(program.HistoryFile()), kept);
    QCOMPARE(FolderEntries(program.Folder.Path()), files);
    QCOMPARE(chart->Series().Points.size(), std::size_t(64));
    QCOMPARE(program.Server.RequestCount(WholePath), 1);
    // The cancelled fetch is over: another may begin.
    QTest::mouseClick(details->btn_whole, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program.Server.RequestCount(WholePath), 2, 20000);
}

// A check whose history comes only after the whole history was kept lays
// its 90 days over the whole history, not over the history it found when
// it began: the whole history stays whole.
void TestDetailsRefresh::checkEndingAfterTheWholeHistory()
{
    const QByteArray ninetyDays = TestFeeds::NinetyDays();
    TProgram program;
    program.Server.Set(WholePath, {SmallWholeHistory()});
    QVERIFY(program.Start());
    QVERIFY(program.Settled());
    TForm4 *details = program.Open();
    QVERIFY(details);
    TRateChart *chart = program.Chart();
    QVERIFY(chart);

    program.Server.Set(NinetyDaysPath, {ninetyDays, 200, true});
    QSignalSpy ended(program.Form.get(), &TForm2::CheckEnded);
    QTest::mouseClick(details->btn_check, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program.Server.RequestCount(NinetyDaysPath), 2, 20000);
    QTest::mouseClick(details->btn_whole, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!details->FetchingWholeHistory(), 20000);
    QVERIFY(ReadRateHistoryFile(program.HistoryFile()).Whole);
    QCOMPARE(ended.count(), 0);

    program.Server.Set(NinetyDaysPath, {ninetyDays});
    QVERIFY(ended.wait(20000));
    const TRateHistory kept = ReadRateHistoryFile(program.HistoryFile());
    QVERIFY(kept.Whole);
    QCOMPARE(kept.FirstDay(), RateHistory::FirstDay());
    QCOMPARE(kept.LastDay(), Yesterday());
    QCOMPARE(chart->Series().Points.size(), std::size_t(65));
    QCOMPARE(program.Dialogs.Shown.size(), 0);
}

// Closing the main window while a check, or the whole history's fetch,
// waits for a stalled server ends it: no request begins after, and every
// kept file stays byte for byte.
void TestDetailsRefresh::closeWhileAFetchStalls_data()
{
    QTest::addColumn<bool>("whole"); // the whole history; a check otherwise
    QTest::newRow("a check") << false;
    QTest::newRow("the whole history") << true;
}

void TestDetailsRefresh::closeWhileAFetchStalls()
{
    QFETCH(bool, whole);

    TProgram program;
    QVERIFY(program.Start());
    QVERIFY(program.Settled());
    TForm4 *details = program.Open();
    QVERIFY(details);
    const QStringList files = FolderEntries(program.Folder.Path());
    std::map<QString, QByteArray> kept;
    for (const QString &name : files)
        kept[name] = ReadWholeFile(program.Folder.FilePath(name));

    QSignalSpy ended(program.Form.get(), &TForm2::CheckEnded);
    if (whole) {
        const QByteArray body = SmallWholeHistory();
        program.Server.Set(WholePath, {body, 200, false, body.size() / 3});
        QTest::mouseClick(details->btn_whole, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.Server.RequestCount(WholePath), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(details->pb_whole->value() > 0, 20000);
    } else {
        // Every source of the check stalls, so that none asks later.
        for (const std::string &path : {RatesPath, WorldPath, NinetyDaysPath})
            program.Server.Set(path, {{}, 200, false, 0});
        QTest::mouseClick(details->btn_check, Qt::LeftButton);
        for (const std::string &path : {RatesPath, WorldPath, NinetyDaysPath})
            QTRY_COMPARE_WITH_TIMEOUT(program.Server.RequestCount(path), 2, 20000);
        QVERIFY(details->Checking());
    }
    const int requests = program.Server.RequestCount();

    program.Form.reset();
    QTest::qWait(600);
    QCOMPARE(program.Server.RequestCount(), requests);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(FolderEntries(program.Folder.Path()), files);
    for (const auto &[name, contents] : kept)
        QVERIFY2(ReadWholeFile(program.Folder.FilePath(name)) == contents, qPrintable(name));
}

QTEST_MAIN(TestDetailsRefresh)
#include "test_details_refresh.moc"
