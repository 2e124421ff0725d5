// The banner rotation against the loopback server, the counter's number
// form, and the banner in the main window's start-up.

#include "TestHttpServer.h"
#include "TestPngWriter.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/U_Pictures.h"
#include "core/U_Errors.h"
#include "core/U_Integer.h"
#include "main/F_Main.h"
#include "online/CMSysUtils.h"
#include "online/U_banner.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

// Dates count in days, so one minute is 1/1440. The tests use it as a margin on either side of an
// age limit.
constexpr TDateTime OneMinute = 1.0 / (24 * 60);
// Deliberately no picture: the tests compare it byte for byte to see whether the file was
// replaced.
const QByteArray OldBanner = "the old banner";
// Two rates give three entries in each currency picker, the count the start-up tests expect.
const QByteArray Rates = "USD=1.0841\r\nGBP=0.8567\r\n";

// A picture of its own for each number: one grey pixel of that value.
QByteArray PictureBody(int number)
{
    TPngFixture fixture;
    fixture.Samples = {std::uint16_t(number)};
    return WritePng(fixture);
}

// Serves count.txt (unless the counter is null) and the pictures listed.
void ServeBanners(TTestHttpServer &server, const QByteArray &counter, const QList<int> &pictures)
{
    // A null array and an empty one differ here: QByteArray() registers no route, so the request
    // for the counter finds nothing, while QByteArray("") serves a file of no bytes.
    if (!counter.isNull())
        server.Server().Get("/banner/banners/count.txt",
                            [counter](const httplib::Request &, httplib::Response &response) {
                                // The handlers run when a request comes in, after this function
                                // has returned, so they capture the counter and the number by
                                // value.
                                response.set_content(counter.toStdString(), "text/plain");
                            });
    for (int number : pictures)
        server.Server().Get("/banner/banners/" + std::to_string(number) + ".png",
                            [number](const httplib::Request &, httplib::Response &response) {
                                response.set_content(PictureBody(number).toStdString(),
                                                     "image/png");
                            });
    // Starting comes last, so that no request can arrive before its route is there. A test that
    // calls this must not register further routes afterwards.
    server.Start();
}

// Builds the expected request list in order, so a comparison also catches a picture fetched before
// the counter or a request made twice.
QStringList Paths(std::initializer_list<const char *> names)
{
    QStringList paths;
    for (const char *name : names)
        paths << QStringLiteral("/banner/banners/") + QLatin1String(name);
    return paths;
}

// Points the temporary folder elsewhere for the life of the object, so that
// a test can see every scratch file the rotation leaves.
class TScratchFolder
{
public:
    // FDir is declared before FSaved and so is created while TMPDIR still has its old value; the
    // new folder lies in the usual temporary folder.
    TScratchFolder() : FSaved(qgetenv("TMPDIR")) { qputenv("TMPDIR", FDir.path().toLocal8Bit()); }
    // The body runs before the members are destroyed, so the variable points back to its old value
    // before the folder is removed.
    ~TScratchFolder() { qputenv("TMPDIR", FSaved); }
    QStringList Entries() const
    {
        // Hidden entries are listed as well, so a scratch file with a leading dot does not go
        // unnoticed.
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir FDir;
    QByteArray FSaved;
};

} // namespace

// Each test brings its own server and folders, so no banner or counter carries over from one to
// the next. The tests climb from single functions through DownloadBanner and RefreshBanner up to
// the main form, which runs the rotation in its constructor.
class TestBanner : public QObject
{
    Q_OBJECT

private slots:
    void bannerFileName_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("banner");
        QTest::newRow("extension replaced") << "/opt/calc/Vallumo.exe"
                                            << "/opt/calc/Vallumo.dat";
        QTest::newRow("no extension") << "/opt/calc/Vallumo"
                                      << "/opt/calc/Vallumo.dat";
        // The search for an extension must stop at the last slash; otherwise /opt/calc.1/Vallumo
        // would turn into /opt/calc.dat.
        QTest::newRow("dot in the folder only") << "/opt/calc.1/Vallumo"
                                                << "/opt/calc.1/Vallumo.dat";
        QTest::newRow("last extension only") << "/opt/Vallumo.old.exe"
                                             << "/opt/Vallumo.old.dat";
        // A bare name is completed with the current directory, so the expected path is built at
        // run time.
        QTest::newRow("relative name")
            << "Vallumo" << QDir::current().absoluteFilePath(QStringLiteral("Vallumo.dat"));
    }

    void bannerFileName()
    {
        QFETCH(QString, executable);
        QFETCH(QString, banner);
        QCOMPARE(GetBannerFileName(executable), banner);
    }

    void needsUpdate_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<double>("age"); // now minus the file's date, in days
        QTest::addColumn<bool>("needed");
        QTest::newRow("missing") << false << 0.0 << true;
        // The ages are a minute short of the limit and a minute past it, so neither the file
        // system's time resolution nor the exact boundary decides the result.
        QTest::newRow("fresh") << true << EightHours - OneMinute << false;
        QTest::newRow("stale") << true << EightHours + OneMinute << true;
    }

    void needsUpdate()
    {
        QFETCH(bool, exists);
        QFETCH(double, age);
        QFETCH(bool, needed);
        TProgramFolder folder;
        const QString path = folder.FilePath(QStringLiteral("Vallumo.dat"));
        // For a missing file the time has no influence on the answer, so the current one will do.
        TInstant now = Now();
        if (exists) {
            folder.WriteFile(QStringLiteral("Vallumo.dat"), OldBanner);
            // The file keeps its real date and the clock is moved instead: now is the file's date
            // plus the wanted age. That keeps the test exact however slowly it runs.
            now = LocalInstant(GetFileDate(path) + age);
        }
        QCOMPARE(BannerNeedsUpdate(path, now), needed);
    }

    void counterFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("count");
        // Only the first line counts: the 99 on the second is ignored.
        QTest::newRow("first line only") << QByteArray("7\r\n99\r\n") << 7;
        // Zero, negative and empty counters all become 1, so the pick always has at least one
        // number to choose from.
        QTest::newRow("zero means one") << QByteArray("0") << 1;
        QTest::newRow("negative means one") << QByteArray("-5\n") << 1;
        QTest::newRow("empty file means one") << QByteArray("") << 1;
        // A leading $ marks hexadecimal: $1F is 1 * 16 + 15 = 31.
        QTest::newRow("hexadecimal") << QByteArray("$1F") << 31;
    }

    void counterFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, count);
        QCOMPARE(BannerCount(contents), count);
    }

    void pickCoversOneToCount()
    {
        QSet<int> seen;
        // With even odds, the chance that 300 picks miss one of three numbers is 3 * (2/3)^300,
        // less than 1 in 10^52, so the random test does not fail by luck.
        for (int round = 0; round < 300; ++round) {
            QCOMPARE(PickBannerNumber(1), 1);
            const int k = PickBannerNumber(3);
            QVERIFY(k >= 1 && k <= 3);
            seen.insert(k);
        }
        QCOMPARE(seen.size(), 3);
    }

    // The expected result is true when a banner file is there after a counter that could be read,
    // be it new or old. Without a usable counter it is false even though an old banner remains.
    void rotation_data()
    {
        QTest::addColumn<QByteArray>("counter");  // null: no count.txt on the server
        QTest::addColumn<QList<int>>("pictures"); // the pictures on the server
        QTest::addColumn<int>("chosen");          // 0: the random pick
        QTest::addColumn<bool>("oldBanner");
        QTest::addColumn<int>("seenCount"); // the count the pick is given; 0: none
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("banner"); // the target's contents afterwards

        const QList<int> all{1, 2, 3, 31};
        QTest::newRow("count 1 fetches 1.png")
            << QByteArray("1\r\n") << all << 0 << true << 1 << Paths({"count.txt", "1.png"}) << true
            << PictureBody(1);
        QTest::newRow("count 0 fetches 1.png")
            << QByteArray("0") << all << 0 << false << 1 << Paths({"count.txt", "1.png"}) << true
            << PictureBody(1);
        QTest::newRow("empty counter fetches 1.png")
            << QByteArray("") << all << 0 << false << 1 << Paths({"count.txt", "1.png"}) << true
            << PictureBody(1);
        QTest::newRow("negative count fetches 1.png")
            << QByteArray("-3") << all << 0 << false << 1 << Paths({"count.txt", "1.png"}) << true
            << PictureBody(1);
        // The pick is fixed at 31 so that the request is known beforehand, while the count of 31
        // handed to the pick proves that the hexadecimal text was understood.
        QTest::newRow("counter $1F offers 31 pictures")
            << QByteArray("$1F") << all << 31 << false << 31 << Paths({"count.txt", "31.png"})
            << true << PictureBody(31);
        // The counter promises 5 pictures but only two exist. The failed fetch leaves the old file
        // in place, and that is enough for a result of true.
        QTest::newRow("missing 3.png leaves the old banner")
            << QByteArray("5") << QList<int>{1, 2} << 3 << true << 5
            << Paths({"count.txt", "3.png"}) << true << OldBanner;
        // The same failure with nothing to fall back on gives false, and no empty target file may
        // appear.
        QTest::newRow("missing 3.png and no old banner")
            << QByteArray("5") << QList<int>{1, 2} << 3 << false << 5
            << Paths({"count.txt", "3.png"}) << false << QByteArray();
        QTest::newRow("missing counter fetches no picture")
            << QByteArray() << all << 0 << true << 0 << Paths({"count.txt"}) << false << OldBanner;
        // The first line is blank, which by the rule for empty counters would mean 1. The page has
        // to be recognised first, or 1.png would be fetched on the strength of an error page.
        QTest::newRow("web page as counter fetches no picture")
            << QByteArray("\r\n \n<!DOCTYPE html>\n<html><body>2</body></html>") << all << 0 << true
            << 0 << Paths({"count.txt"}) << false << OldBanner;
        QByteArray longest = "2\r\n";
        // The first line takes 3 bytes with its line break, and the nines fill the rest, so the
        // whole is exactly CounterMaxSize long.
        longest.append(CounterMaxSize - longest.size(), '9');
        QTest::newRow("counter of 64 KiB is read")
            << longest << all << 2 << false << 2 << Paths({"count.txt", "2.png"}) << true
            << PictureBody(2);
        // One byte more than the row before, with the same valid 2 in the first line, so the size
        // alone makes the difference.
        QTest::newRow("counter over 64 KiB fetches no picture")
            << longest + '9' << all << 0 << true << 0 << Paths({"count.txt"}) << false << OldBanner;
    }

    void rotation()
    {
        QFETCH(QByteArray, counter);
        QFETCH(QList<int>, pictures);
        QFETCH(int, chosen);
        QFETCH(bool, oldBanner);
        QFETCH(int, seenCount);
        QFETCH(QStringList, requests);
        QFETCH(bool, result);
        QFETCH(QByteArray, banner);

        TTestHttpServer server;
        ServeBanners(server, counter, pictures);
        TProgramFolder folder;
        // Created after the server and the program folder, so that a temporary folder made by
        // either of them would not show up among the entries checked at the end.
        TScratchFolder scratch;
        const QString target = folder.FilePath(QStringLiteral("Vallumo.dat"));
        if (oldBanner)
            folder.WriteFile(QStringLiteral("Vallumo.dat"), OldBanner);

        // Stays 0 if the pick is never called, which is what the rows without a usable counter
        // expect.
        int given = 0;
        const auto pick = [&](int count) {
            given = count;
            // The rows that leave the choice to the real random pick and get that far all have a
            // count of 1, so the requested picture is still certain.
            return chosen != 0 ? chosen : PickBannerNumber(count);
        };
        TRefreshSession session = QuickSession();
        QCOMPARE(DownloadBanner(BannerBaseUrl(server.Url()), target, session, pick), result);
        QCOMPARE(given, seenCount);
        QCOMPARE(server.RequestedPaths(), requests);
        // A missing target compares equal to an empty array here, which is how the row without an
        // old banner expects it.
        QCOMPARE(ReadWholeFile(target), banner);
        QCOMPARE(scratch.Entries(), QStringList());
    }

    // A counter that is no number raises the number error with the line,
    // fetches no picture and leaves no scratch file behind.
    void counterNotANumber()
    {
        TTestHttpServer server;
        // The line break is cut off but the blank before it stays, and that blank makes the line
        // invalid. Pictures 1 and 12 are both on offer, so a lenient reading or a fallback to 1
        // would show up as a second request.
        ServeBanners(server, "12 \r\n", {1, 12});
        TProgramFolder folder;
        TScratchFolder scratch;
        folder.WriteFile(QStringLiteral("Vallumo.dat"), OldBanner);
        const QString target = folder.FilePath(QStringLiteral("Vallumo.dat"));
        TRefreshSession session = QuickSession();
        try {
            // Called without a pick, so the default one applies; the error has to come before it
            // is needed.
            DownloadBanner(BannerBaseUrl(server.Url()), target, session);
            // Reached only if nothing was thrown; QFAIL marks the test as failed and leaves the
            // function, and the destructors still restore TMPDIR.
            QFAIL("no error");
        } catch (const TError &error) {
            QCOMPARE(error.Message(), QStringLiteral("'12 ' is not a valid integer value"));
        }
        QCOMPARE(server.RequestedPaths(), Paths({"count.txt"}));
        QCOMPARE(scratch.Entries(), QStringList());
        QCOMPARE(ReadWholeFile(target), OldBanner);
    }

    // Nothing in the current directory is touched: a file there named like
    // an old scratch file keeps its contents.
    void currentDirectoryIsLeftAlone()
    {
        TTestHttpServer server;
        ServeBanners(server, "1", {1});
        TProgramFolder folder;
        TProgramFolder working;
        working.WriteFile(QStringLiteral("temp.$$$"), "the user's own file");
        // The current directory belongs to the whole process, so it is saved here and put back
        // before any check. A failing check returns at once and would otherwise leave later tests
        // in a folder that has been deleted.
        const QString saved = QDir::currentPath();
        QDir::setCurrent(working.Path());
        TRefreshSession session = QuickSession();
        const bool fetched = DownloadBanner(
            BannerBaseUrl(server.Url()), folder.FilePath(QStringLiteral("Vallumo.dat")), session);
        QDir::setCurrent(saved);
        QVERIFY(fetched);
        QCOMPARE(ReadWholeFile(working.FilePath(QStringLiteral("temp.$$$"))),
                 QByteArray("the user's own file"));
        // The listing also rules out a new file beside the user's own, not only a change to it.
        QCOMPARE(QDir(working.Path()).entryList(QDir::Files), QStringList{"temp.$$$"});
    }

    void refresh_data()
    {
        QTest::addColumn<QString>("executable"); // name in the program folder
        QTest::addColumn<double>("age");         // of Vallumo.dat; < 0: none
        QTest::addColumn<QString>("bannerName"); // where the banner should be
        // A refresh costs two requests, the counter and one picture; a fresh banner costs none.
        QTest::addColumn<int>("requestCount");
        QTest::newRow("fresh banner, no request")
            << "Vallumo" << EightHours - OneMinute << "Vallumo.dat" << 0;
        QTest::newRow("stale banner is fetched")
            << "Vallumo" << EightHours + OneMinute << "Vallumo.dat" << 2;
        QTest::newRow("missing banner is fetched") << "Vallumo" << -1.0 << "Vallumo.dat" << 2;
        // Vallumo.dat belongs to the old name: the renamed program fetches
        // its own banner, however fresh the old one is.
        QTest::newRow("renamed executable") << "Rechner.exe" << 0.0 << "Rechner.dat" << 2;
    }

    void refresh()
    {
        QFETCH(QString, executable);
        QFETCH(double, age);
        QFETCH(QString, bannerName);
        QFETCH(int, requestCount);
        TTestHttpServer server;
        ServeBanners(server, "1", {1});
        TProgramFolder folder;
        TInstant now = Now();
        if (age >= 0) {
            folder.WriteFile(QStringLiteral("Vallumo.dat"), OldBanner);
            // As in needsUpdate, the clock is moved and not the file. With a negative age no file
            // is written and now stays the real time.
            now = LocalInstant(GetFileDate(folder.FilePath(QStringLiteral("Vallumo.dat"))) + age);
        }
        // The banner's path follows from the executable's name, so Rechner.exe leads to
        // Rechner.dat in the same folder.
        const TOnlineConfig config{server.Url(), QString(),
                                   ResolveDataPaths(folder.FilePath(executable))};
        TRefreshSession session = QuickSession();
        RefreshBanner(config, now, session);
        QCOMPARE(server.RequestCount(), requestCount);
        // With a count of 1 the picture can only be 1.png, so its bytes are known without fixing
        // the pick.
        const QByteArray expected = requestCount == 0 ? OldBanner : PictureBody(1);
        QCOMPARE(ReadWholeFile(folder.FilePath(bannerName)), expected);
        // After a rename the file of the old name is neither used nor removed.
        if (bannerName != QLatin1String("Vallumo.dat") && age >= 0)
            QCOMPARE(ReadWholeFile(folder.FilePath(QStringLiteral("Vallumo.dat"))), OldBanner);
    }

    void badPictureKeepsTheBanner_data()
    {
        QTest::addColumn<QString>("route"); // empty: the picture served by ServeBody
        QTest::addColumn<QByteArray>("picture");
        const QByteArray good = PictureBody(1);
        QTest::newRow("web page") << "/portal" << QByteArray();
        QTest::newRow("empty answer") << "/empty" << QByteArray();
        // A PNG file ends with a 12-byte IEND chunk. Cutting 20 bytes removes it and the last 8
        // bytes of the chunk before, so the signature and header at the start still look right.
        QTest::newRow("truncated picture") << "" << good.left(good.size() - 20);
        // Here the length and the structure are intact; only checking the checksum of the image
        // data can tell that it is damaged.
        QTest::newRow("broken checksum") << "" << BreakChecksum(good, "IDAT");
        // The body does not end by itself, so the download has to stop on a limit of its own for
        // the test to finish.
        QTest::newRow("endless body") << "/endless" << QByteArray();
    }

    // Only a picture that reads whole replaces the banner: no message, the
    // old banner stays byte for byte, and nothing else is left.
    void badPictureKeepsTheBanner()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, picture);
        TTestHttpServer server;
        TestRoutes::ServeBody(server, "/banner/banners/count.txt", "1");
        if (route == QLatin1String("/empty"))
            server.Server().Get("/banner/banners/1.png",
                                [](const httplib::Request &, httplib::Response &response) {
                                    // 204 is a success status without a body, so the status alone
                                    // must not be taken as proof of a picture.
                                    response.status = 204;
                                });
        else if (route.isEmpty())
            TestRoutes::ServeBody(server, "/banner/banners/1.png", picture);
        else
            server.Server().Get("/banner/banners/1.png", TestRoutes::Route(server, route));
        server.Start();
        TProgramFolder folder;
        const QString target = folder.FilePath(QStringLiteral("Vallumo.dat"));
        folder.WriteFile(QStringLiteral("Vallumo.dat"), OldBanner);

        TRefreshSession session = QuickSession();
        // The result is true although the download failed, because the old banner is still there
        // to show.
        QVERIFY(DownloadBanner(BannerBaseUrl(server.Url()), target, session));

        QCOMPARE(server.RequestedPaths(), Paths({"count.txt", "1.png"}));
        QCOMPARE(ReadWholeFile(target), OldBanner);
        // Looks at hidden files too, so a partly written picture left next to the banner would be
        // found.
        QCOMPARE(
            QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Vallumo.dat")});
    }

    void startUpWithBadCounter_data()
    {
        QTest::addColumn<QByteArray>("counter");
        QTest::addColumn<QString>("box"); // empty: no box
        // The box shows the error's message with a full stop added; counterNotANumber expects the
        // same wording from the exception without it.
        QTest::newRow("not a number")
            << QByteArray("abc") << QStringLiteral("'abc' is not a valid integer value.");
        // The line from the server has to appear character for character, tags included, so that
        // the user sees what the counter really holds.
        QTest::newRow("markup after the number, quoted as it is")
            << QByteArray("5 <b>Licence expired</b>")
            << QStringLiteral("'5 <b>Licence expired</b>' is not a valid integer value.");
        QTest::newRow("web page: a failed download, no box")
            << QByteArray("<!DOCTYPE html>\n<html></html>") << QString();
        // Recognising a page means looking past blank lines to the first tag. Judged by its first
        // line alone, this would be an empty counter and 1.png would be fetched.
        QTest::newRow("web page after blank lines: no box")
            << QByteArray("\r\n  \r\n<h1 style=color:red>Licence expired</h1>") << QString();
    }

    // A broken counter is reported, and start-up goes on: the pickers are
    // filled, the first conversion runs and the label shows the date. A web
    // page in its place is a failed download and shows nothing.
    void startUpWithBadCounter()
    {
        QFETCH(QByteArray, counter);
        QFETCH(QString, box);
        TTestHttpServer server;
        ServeBanners(server, counter, {1});
        TProgramFolder folder;
        folder.WriteRates(Rates);
        // Must exist before the form, as the box appears while the form is being constructed.
        TDialogRecorder dialogs;
        TMainOptions options = folder.Options(server.Url());
        // A minute after the rate file's date the rates are fresh, so no request for them mixes
        // with those of the banner. No banner file exists, so the rotation does run.
        const TInstant now =
            LocalInstant(GetFileDate(folder.RateFile()) + OneMinute); // rates fresh
        // The time is copied into the clock, which therefore stands still: however long start-up
        // takes, the rates do not age.
        options.Clock = [now] { return now; };
        TForm2 form(options);
        QCOMPARE(dialogs.Count(TDialogKind::Error), box.isEmpty() ? 0 : 1);
        // For the web pages both the count and the text must be empty, so the failed download
        // leaves no trace on the screen.
        QCOMPARE(dialogs.LastText(), box);
        QCOMPARE(server.RequestedPaths(), Paths({"count.txt"}));
        // The two rates from the file and one more entry; the pickers are filled in spite of the
        // banner error.
        QCOMPARE(form.cur1->count(), 3);
        QCOMPARE(form.cur2->count(), 3);
        QVERIFY(form.ed2->Value() != 0);
        QVERIFY(form.lab_update->text().startsWith(QLatin1String("Last conversion rate update: ")));
        // Without a banner file the image shows the built-in placeholder.
        QCOMPARE(form.Image4->Picture(), BannerPlaceholderPicture());
    }

    void startUpDrawsBanner_data()
    {
        QTest::addColumn<QByteArray>("banner");
        QTest::addColumn<bool>("drawn");
        TPngFixture red;
        // Colour type 2 in PNG is true colour, so the three samples are the red, green and blue of
        // a single pixel.
        red.ColourType = 2;
        red.Samples = {250, 10, 20};
        QTest::newRow("picture") << WritePng(red) << true;
        // The signature of another picture format, so the file is refused from its first bytes.
        QTest::newRow("not a picture") << QByteArray("GIF89a") << false;
    }

    // A fresh banner file is drawn without any request; one that is not a
    // picture is reported in English and the placeholder stays.
    void startUpDrawsBanner()
    {
        QFETCH(QByteArray, banner);
        QFETCH(bool, drawn);
        TTestHttpServer server;
        ServeBanners(server, "1", {1});
        TProgramFolder folder;
        folder.WriteRates(Rates);
        folder.WriteFile(QStringLiteral("Vallumo.dat"), banner);
        TDialogRecorder dialogs;
        TMainOptions options = folder.Options(server.Url());
        // The banner file was written just after the rate file, so at this time both count as
        // fresh and the server must not be asked at all.
        const TInstant now = LocalInstant(GetFileDate(folder.RateFile()) + OneMinute);
        options.Clock = [now] { return now; };
        TForm2 form(options);
        QCOMPARE(server.RequestCount(), 0);
        QCOMPARE(form.cur1->count(), 3);
        if (drawn) {
            QCOMPARE(dialogs.Shown.size(), 0);
            QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(250, 10, 20));
            // The source is a single pixel, so finding its colour at both 0,0 and 467,59 shows
            // that the picture is stretched over the area between them.
            QCOMPARE(form.Image4->Picture().pixel(467, 59), qRgb(250, 10, 20));
        } else {
            QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
            // Only the start of the message is compared, so the detail behind the colon can change
            // without breaking the test.
            QVERIFY2(dialogs.LastText().startsWith(QLatin1String("Invalid PNG picture: ")),
                     qPrintable(dialogs.LastText()));
            QCOMPARE(form.Image4->Picture(), BannerPlaceholderPicture());
        }
    }
};

// The start-up tests build real widgets, so unlike the amount tests this program needs an
// application object, which QTEST_MAIN creates.
QTEST_MAIN(TestBanner)
#include "test_banner.moc"
