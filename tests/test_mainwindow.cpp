#include "TestSupport.h"

#include "controls/TImage.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TSpinButton.h"
#include "controls/U_Colours.h"
#include "controls/U_Fonts.h"
#include "core/Edition.h"
#include "core/U_DataFiles.h"
#include "data/U_Data.h"

#include "TestPipeWatch.h"
#include "TestPngWriter.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// The main window's start-up and its conversions, run in a program folder of
// its own with a rate file written by each test.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TProgramFolder> FFolder;

    // The caller owns the form and keeps it local, so it is gone before cleanup drops the folder
    // it was started in. An error during start-up is reported inside the constructor, which still
    // returns a usable window.
    std::unique_ptr<TForm2> StartWith(const QByteArray &rates)
    {
        FFolder->WriteRates(rates);
        // A fresh file: the start-up must not try to fetch anything.
        TProgramFolder::SetFileTime(FFolder->RateFile(), QDateTime::currentDateTime());
        return std::make_unique<TForm2>(FFolder->Options());
    }

    // Positions in the result are picker entries, the same numbers SetSelection and
    // EntryImageIndex take, so comparing two lists checks count and order together.
    static QStringList Entries(const TCurrencyPicker *picker)
    {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->EntryText(i);
        return texts;
    }

private slots:
    // A folder per test, and per data row, keeps one test's rate file and banner from reaching the
    // next.
    void init() { FFolder = std::make_unique<TProgramFolder>(); }
    void cleanup() { FFolder.reset(); }

    void startsWithEuroAgainstTheFirstCurrency()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\r\n");
        QCOMPARE(dialogs.Shown.size(), 0);
        QCOMPARE(form->windowTitle(), QStringLiteral("Orvel Currency Converter"));
        QCOMPARE(Entries(form->cur1), (QStringList{"EUR Euro", "USD US Dollar"}));
        QCOMPARE(Entries(form->cur2), Entries(form->cur1));
        QCOMPARE(form->cur1->Selection(), 0);
        QCOMPARE(form->cur2->Selection(), 1);
        QCOMPARE(form->cur2->EntryImageIndex(1), 1);
        QCOMPARE(form->ed1->text(), QStringLiteral("1.00"));
        QCOMPARE(form->ed2->text(), QStringLiteral("2.00"));
        QVERIFY(!TForm2Probe::Converter(*form).FromSecond());
        QVERIFY(
            form->lab_update->text().startsWith(QStringLiteral("Last conversion rate update: ")));
        QCOMPARE(TForm2Probe::Converter(*form).RateList().ToStringList(),
                 (QStringList{"EUR=1.00", "USD=2"}));
    }

    void labelShowsTheFileDate()
    {
        TDialogRecorder dialogs;
        FFolder->WriteRates("USD=2");
        // Written at exactly midnight: the date alone (tests run with TZ=UTC).
        TProgramFolder::SetFileTime(FFolder->RateFile(),
                                    QDateTime(QDate(2026, 7, 6), QTime(0, 0), Qt::UTC));
        TMainOptions options = FFolder->Options();
        // Pretend it is shortly after the file was written, so nothing is fetched.
        options.Clock = [] {
            return InstantOf(QDateTime(QDate(2026, 7, 6), QTime(1, 0), Qt::UTC));
        };
        TForm2 form(options);
        QCOMPARE(form.lab_update->text(), QStringLiteral("Last conversion rate update: 7/6/2026"));
    }

    // A program folder its user cannot write to: start-up reads, dates and
    // draws the copies in the per-user store once they exist, and the files
    // beside the program until then.
    void readOnlyFolderTakesTheStoreCopies_data()
    {
        QTest::addColumn<bool>("storeCopies");
        QTest::newRow("first start: the files beside the program") << false;
        QTest::newRow("after a fetch: the store's copies") << true;
    }
    void readOnlyFolderTakesTheStoreCopies()
    {
        QFETCH(bool, storeCopies);
        QTemporaryDir dataHome;
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        const QString readOnly = FFolder->Path();
        const auto restore = qScopeGuard([&savedHome] { qputenv("XDG_DATA_HOME", savedHome); });
        const auto banner = [](int red) {
            TPngFixture picture;
            picture.ColourType = 2;
            picture.Samples = {std::uint16_t(red), 10, 20};
            return WritePng(picture);
        };
        // Both files fresh in either place, so nothing is fetched.
        const QDateTime now = QDateTime::currentDateTime();
        FFolder->WriteRates("USD=2\r\n");
        TProgramFolder::SetFileTime(FFolder->RateFile(), now.addSecs(-3 * 3600));
        FFolder->WriteFile(QStringLiteral("Vallumo.dat"), banner(100));
        const QString store = UserDataFolder();
        if (storeCopies) {
            QVERIFY(QDir().mkpath(store));
            QFile rates(QDir(store).filePath(QStringLiteral("rates.dat")));
            QVERIFY(rates.open(QIODevice::WriteOnly));
            rates.write("USD=3\r\n");
            rates.close();
            TProgramFolder::SetFileTime(rates.fileName(), now.addSecs(-3600));
            QFile picture(QDir(store).filePath(QStringLiteral("Vallumo.dat")));
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write(banner(200));
        }
        const QString chosen =
            storeCopies ? QDir(store).filePath(QStringLiteral("rates.dat")) : FFolder->RateFile();

        TDialogRecorder dialogs;
        TMainOptions options = FFolder->Options();
        options.FolderWritable = [readOnly](const QString &folder) {
            return QDir(folder) != QDir(readOnly);
        };
        TForm2 form(options);

        QCOMPARE(dialogs.Shown.size(), 0);
        QCOMPARE(TForm2Probe::RateFileName(form), chosen);
        QCOMPARE(form.ed2->text(), storeCopies ? QStringLiteral("3.00") : QStringLiteral("2.00"));
        QCOMPARE(
            form.lab_update->text(),
            QStringLiteral("Last conversion rate update: ")
                + FormatFileDate(GetFileDate(chosen), TForm2Probe::FormatSettings(form).Locale));
        QCOMPARE(form.Image4->Picture().pixel(0, 0), qRgb(storeCopies ? 200 : 100, 10, 20));
        // Nothing was written anywhere.
        QCOMPARE(QFileInfo::exists(store), storeCopies);
    }

    // A missing file is told as information, not as an error, and start-up goes on to the label,
    // which shows 12/30/1899 for want of a file date. The pickers stay wholly empty, without even
    // the euro that an empty rate file gives.
    void withoutRateFileTellsAndOpensEmpty()
    {
        TDialogRecorder dialogs;
        TMainOptions options = FFolder->Options();
        TForm2 form(options);
        QCOMPARE(dialogs.Shown.size(), 1);
        QCOMPARE(dialogs.Shown[0].Kind, TDialogKind::Information);
        QCOMPARE(dialogs.Shown[0].Caption, QStringLiteral("Orvel Currency Calculator"));
        QCOMPARE(dialogs.Shown[0].Text,
                 QStringLiteral("No currency conversion rates have been found!"));
        QCOMPARE(form.cur1->count(), 0);
        QCOMPARE(form.cur2->count(), 0);
        QCOMPARE(form.lab_update->text(),
                 QStringLiteral("Last conversion rate update: 12/30/1899"));
        // With nothing to convert between, changing an amount does nothing.
        form.ed1->SetValue(5);
        // Called without Guarded, so an exception from the handler would reach the test itself
        // instead of being turned into a box.
        form.ed1Change(nullptr);
        QCOMPARE(dialogs.Shown.size(), 1);
    }

    // A name that exists is not enough: a folder called rates.dat must lead to the same message,
    // empty pickers and date as no file at all, not to a read error.
    void rateFileThatIsAFolderCountsAsNone()
    {
        TDialogRecorder dialogs;
        QVERIFY(QDir(FFolder->Path()).mkdir(QStringLiteral("rates.dat")));
        TForm2 form(FFolder->Options());
        QCOMPARE(dialogs.Shown.size(), 1);
        QCOMPARE(dialogs.Shown[0].Kind, TDialogKind::Information);
        QCOMPARE(dialogs.Shown[0].Text,
                 QStringLiteral("No currency conversion rates have been found!"));
        QCOMPARE(form.cur1->count(), 0);
        QCOMPARE(form.cur2->count(), 0);
        QCOMPARE(form.lab_update->text(),
                 QStringLiteral("Last conversion rate update: 12/30/1899"));
    }

    void worldTableThatIsAPipeCountsAsNone_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("a named pipe") << false;
        QTest::newRow("a link to a named pipe") << true;
    }
    // A named pipe as the kept UN table would make the start wait for a
    // writer for ever: it is no table, and the window opens at once with
    // the rate file's currencies.
    void worldTableThatIsAPipeCountsAsNone()
    {
        QFETCH(bool, throughLink);
        const QString world = FFolder->FilePath(QStringLiteral("un-rates.dat"));
        const QString pipe = throughLink ? FFolder->FilePath(QStringLiteral("pipe")) : world;
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        if (throughLink)
            QVERIFY(QFile::link(pipe, world));
        TDialogRecorder dialogs;
        TPipeWatch watch(pipe);
        const auto form = StartWith("USD=2\r\nNOK=20\r\n");
        QVERIFY2(!watch.Stop(), "the start waited for the pipe's writer");
        QCOMPARE(dialogs.Shown.size(), 0);
        QCOMPARE(Entries(form->cur2),
                 (QStringList{"EUR Euro", "USD US Dollar", "NOK Norwegian Krone"}));
        QCOMPARE(form->ed2->text(), QStringLiteral("2.00"));
        form->cur2->SetSelection(2);
        form->ed1Change(nullptr);
        QCOMPARE(form->ed2->text(), QStringLiteral("20.00"));
    }

    // A name in the kept UN table, which anyone may have written, shows in
    // the picker without what would turn its text around or break it.
    void keptWorldNamesShowAsPlainText()
    {
        FFolder->WriteFile(QStringLiteral("un-rates.dat"),
                           QStringLiteral("USD\t1\t2026-11-01\tUS Dollar\r\n"
                                          "ZWG\t26.8\t2026-11-01\t\u202EZimbabwe\tGold\u2069\r\n")
                               .toUtf8());
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\r\n");
        QCOMPARE(dialogs.Shown.size(), 0);
        QCOMPARE(Entries(form->cur2),
                 (QStringList{"EUR Euro", "USD US Dollar", "ZWG Zimbabwe Gold"}));
    }

    void lineWithoutEqualsHasAnEmptyName()
    {
        // Taken whole as a name, "USD 1.5" would pass for the dollar: its
        // entry would begin "USD " and convert at the dollar's rate.
        TDialogRecorder dialogs;
        // The second line becomes entry 2 with an empty name and an empty rate, since nothing in
        // it is split off by an equals sign.
        const auto form = StartWith("USD=2\nUSD 1.5\n");
        // An empty name is no currency anybody knows: it shows itself (no
        // text) and the neutral coin, not the euro's.
        QCOMPARE(form->cur2->EntryText(2), QString());
        QCOMPARE(form->cur2->EntryImageIndex(2), UnknownCurrencyRow());
        QCOMPARE(form->GetPickedCode(2), QString());
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->cur2->setFocus(Qt::TabFocusReason);
        // Down moves from the dollar at entry 1 to entry 2, and the change converts at once. The
        // empty rate fails, so the box quotes '' and ed2 keeps 2.00 although the selection has
        // moved on.
        QTest::keyClick(form->cur2, Qt::Key_Down);
        QCOMPARE(form->cur2->Selection(), 2);
        QCOMPARE(dialogs.LastText(), QStringLiteral("'' is not a valid floating point value."));
        QCOMPARE(form->ed2->text(), QStringLiteral("2.00"));
    }

    // ed2 shows the converted value from the start, and that is the value
    // its first edit is compared with: typing 1 over 2.00 converts.
    void firstEditOfTheSecondFieldConverts()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(form->ed1->hasFocus());
        QTest::keyClick(form.get(), Qt::Key_Tab);
        QVERIFY(form->ed2->hasFocus());
        // Tabbing in selects the whole text, so the key replaces it instead of being inserted. One
        // dollar at rate 2 is then 0.50 euro in ed1.
        QCOMPARE(form->ed2->selectedText(), QStringLiteral("2.00"));
        QTest::keyClick(form->ed2, '1');
        QCOMPARE(form->ed2->text(), QStringLiteral("1.00"));
        QCOMPARE(form->ed1->text(), QStringLiteral("0.50"));
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // Held on a step whose conversion fails, the button steps once and shows
    // one error box: the release goes to the box, and the repetition must
    // not outlive it.
    void heldButtonStepsOnceIntoAnErrorBox()
    {
        const auto form = StartWith("USD=2\nXXX=abc\n");
        form->cur2->SetSelection(2);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TSpinButton *button = form->ed1->SpinButton();
        TSpinButtonProbe::SetRepeatIntervals(*button, 20, 5);

        // The real box: the user lets go of the mouse over it, then reads
        // it for a while before pressing OK.
        QStringList boxes;
        QTimer answer;
        QPointer<QWidget> answered;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == answered)
                return;
            answered = box;
            boxes << box->text();
            QTest::mouseRelease(box, Qt::LeftButton);
            QTest::qWait(100);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
        QTest::qWait(200);
        answer.stop();
        QCOMPARE(boxes, QStringList{"'abc' is not a valid floating point value."});
        QCOMPARE(form->ed1->text(), QStringLiteral("2.00"));
        QVERIFY(!TSpinButtonProbe::IsHeld(*button));

        // A rescue click is a plain click: one step.
        form->cur2->SetSelection(1);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
        QCOMPARE(form->ed1->text(), QStringLiteral("3.00"));
        QCOMPARE(form->ed2->text(), QStringLiteral("6.00"));
    }

    // The update label's letters are grey on the window's button face, not
    // the button text's black.
    void updateLabelPaintsGrey()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Grabbed from the form rather than from the label, so that the picture has the window's
        // own face behind the letters.
        const QImage shot = form->grab(form->lab_update->geometry()).toImage();
        // The search starts at white and keeps the darkest pixel, which lies inside a letter
        // stroke. Black text would fall below the lower bound of the check, and letters much paler
        // than grey would stay above the upper one.
        int darkest = 255;
        QRgb darkestPixel = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QRgb pixel = shot.pixel(x, y); qGray(pixel) < darkest) {
                    darkest = qGray(pixel);
                    darkestPixel = pixel;
                }
        // Anti-aliased letters never get darker than their colour, 128 grey.
        QVERIFY2(darkest >= 120 && darkest <= 160,
                 qPrintable(QStringLiteral("darkest pixel %1").arg(darkestPixel, 0, 16)));
        // Brightness alone would let a coloured pixel of the same darkness pass, so red and blue
        // must also lie close together.
        QVERIFY(qAbs(qRed(darkestPixel) - qBlue(darkestPixel)) <= 8);
    }

    // Rates a month old that cannot be refreshed: the label gives their age
    // in a colour that reads against the window, and a screen reader hears
    // the label once after the start.
    void oldRatesSayTheirAge()
    {
        TDialogRecorder dialogs;
        FFolder->WriteRates("USD=2\r\n");
        TProgramFolder::SetFileTime(FFolder->RateFile(),
                                    QDateTime(QDate(2026, 12, 5), QTime(12, 0), Qt::UTC));
        TMainOptions options = FFolder->Options();
        options.Clock = [] {
            return InstantOf(QDateTime(QDate(2027, 1, 4), QTime(12, 0), Qt::UTC));
        };
        TForm2 form(options);
        QCOMPARE(
            form.lab_update->text(),
            QStringLiteral("Last conversion rate update: 12/5/2026 12:00:00 PM · 30 days old"));
        const QPalette palette = form.lab_update->palette();
        QVERIFY(ContrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Button))
                >= LegibleContrast);
        auto *notice = form.findChild<QWidget *>(QStringLiteral("Notice"));
        QVERIFY(notice);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE_WITH_TIMEOUT(
            notice->accessibleName(),
            QStringLiteral("Last conversion rate update: 12/5/2026 12:00:00 PM. 30 days old"),
            10000);
    }

    // The update label takes the focus by Tab, yet is built as a plain label:
    // no text document of its own, which a focusable label would build when
    // polished, at each text and as it takes the focus (and the start would
    // pay for).
    void updateLabelIsPlainYetFocusable()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\r\nJPY=160\r\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->cur2->setCurrentIndex(2);
        const auto textControls = [&form] {
            int count = 0;
            for (const QObject *child : form->lab_update->findChildren<QObject *>())
                count += QByteArray(child->metaObject()->className()) == "QWidgetTextControl";
            return count;
        };
        QCOMPARE(textControls(), 0);
        QCOMPARE(form->lab_update->focusPolicy(), Qt::TabFocus);
        form->lab_update->setFocus(Qt::TabFocusReason);
        QVERIFY(form->lab_update->hasFocus());
        QCOMPARE(textControls(), 0);
    }

    // The warning colour reads on any window colour a theme may give.
    void warningColourKeepsItsContrast_data()
    {
        QTest::addColumn<QColor>("background");
        for (const char *name : {"#ffffff", "#efefef", "#d4d0c8", "#9a9a9a", "#777777", "#3c3c3c",
                                 "#202020", "#000000", "#ffffe0", "#1e2a44"})
            QTest::newRow(name) << QColor(QString::fromLatin1(name));
    }
    void warningColourKeepsItsContrast()
    {
        QFETCH(QColor, background);
        QVERIFY(ContrastRatio(LegibleWarningColour(background), background) >= LegibleContrast);
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    }

    // Start-up converts to the file's first currency, so its bad rate fails at once although the
    // JPY line is good. The error is shown from within the constructor and does not leave it, or
    // StartWith would give no form.
    void badFirstRateEndsStartUpButTheWindowOpens()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=abc\r\nJPY=185\r\n");
        QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
        QCOMPARE(dialogs.LastText(), QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(dialogs.Shown[0].Caption, QStringLiteral("Orvel Currency Calculator"));
        // The pickers were filled before the failing conversion; the label
        // step after it never ran.
        QCOMPARE(form->cur1->count(), 3);
        QCOMPARE(form->lab_update->text(), QStringLiteral("Last update: "));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void conversions_data()
    {
        QTest::addColumn<QByteArray>("rates");
        // Both columns are picker entries with the euro at 0. The from side is the one whose
        // amount is set, in either direction, so a row for the second field has from in cur2.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("fromSecond");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("result");
        // The amount is divided by the source rate and multiplied by the target's: 10 / 2 = 5
        // euro, and 5 x 0.5 = 2.50.
        QTest::newRow("10 / 2 x 0.5")
            << QByteArray("AAA=2\nBBB=0.5\n") << 1 << 2 << false << 10.0 << "2.50";
        // The source is now in the second picker: 5 / 2 x 0.5 = 1.25. Converting the wrong way
        // round would give 5 / 0.5 x 2 = 20.00.
        QTest::newRow("from the second field")
            << QByteArray("AAA=2\nBBB=0.5\n") << 1 << 2 << true << 5.0 << "1.25";
        QTest::newRow("same currency both sides")
            << QByteArray("AAA=2\n") << 1 << 1 << false << 7.0 << "7.00";
        QTest::newRow("lower-case code")
            << QByteArray("usd=2\n") << 0 << 1 << false << 3.0 << "6.00";
        QTest::newRow("comma decimal in the English edition")
            << QByteArray("USD=1,25\n") << 0 << 1 << false << 4.0 << "5.00";
        QTest::newRow("code the catalogue lacks")
            << QByteArray("XAU=0.0005\n") << 0 << 1 << false << 2000.0 << "1.00";
        // Entry 1 is the file's EUR=5, yet its name makes it count as 1: 3 / 1 x 2 = 6.00, where
        // the written rate would give 1.20.
        QTest::newRow("a second euro line converts at 1")
            << QByteArray("EUR=5\nUSD=2\n") << 1 << 2 << false << 3.0 << "6.00";
    }
    void conversions()
    {
        QFETCH(QByteArray, rates);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, fromSecond);
        QFETCH(double, amount);
        QFETCH(QString, result);
        TDialogRecorder dialogs;
        const auto form = StartWith(rates);
        form->cur1->SetSelection(fromSecond ? to : from);
        form->cur2->SetSelection(fromSecond ? from : to);
        // The window is never shown, so no focus event sets the direction; calling the enter
        // handler does it instead, and has to come before the amount is set.
        if (fromSecond)
            form->ed2Enter(nullptr);
        else
            form->ed1Enter(nullptr);
        (fromSecond ? form->ed2 : form->ed1)->SetValue(amount);
        // This one handler serves both fields and converts in whichever direction was set last, so
        // it is right for the rows of the second field too.
        form->ed1Change(nullptr);
        QCOMPARE((fromSecond ? form->ed1 : form->ed2)->text(), result);
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    void entriesFromTheCatalogue()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("usd=2\nXAU=0.0005\nEUR=5\n\nGBP=0.8");
        QCOMPARE(Entries(form->cur1), (QStringList{"EUR Euro", "usd US Dollar", "XAU Gold",
                                                   "EUR Euro", "", "GBP British Pound"}));
        const QList<int> pictures{0, 1, GetCurrencyIndex(u"XAU"), 0, UnknownCurrencyRow(), 7};
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(form->cur1->EntryImageIndex(i), pictures[i]);
        QCOMPARE(form->GetPickedCode(1), QStringLiteral("usd"));
        QCOMPARE(form->GetPickedCode(4), QString());
    }

    // An entry's code is the line's name as the pickers carry it, not the
    // entry's text up to its first blank: a name with a blank converts at
    // its own rate.
    void codeWithABlankConvertsAtItsRate()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("US D=4\nUS=2\n");
        QCOMPARE(form->cur2->EntryText(1), QStringLiteral("US D"));
        QCOMPARE(form->GetPickedCode(1), QStringLiteral("US D"));
        QCOMPARE(form->ed2->text(), QStringLiteral("4.00"));
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // Three sources fail in different ways: 1 / 0 is a division by zero, 0 / 0 an invalid
    // operation, and an empty rate is not a number. The target is written only after the
    // conversion succeeds, so ed2 still reads 2.00.
    void failedConversionKeepsTheTarget()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\nZZZ=0\n\n");
        QCOMPARE(form->ed2->text(), QStringLiteral("2.00"));
        form->cur1->SetSelection(2); // ZZZ at rate 0 as source
        // The handler runs behind the same edge as the real event wiring.
        QVERIFY(!Guarded([&] { form->ed1Change(nullptr); }));
        QCOMPARE(dialogs.LastText(), QStringLiteral("Floating point division by zero."));
        QCOMPARE(form->ed2->text(), QStringLiteral("2.00"));
        // Setting the amount already converts once through the field's own change, so more than
        // one box may be recorded; only the last text is compared.
        form->ed1->SetValue(0);
        Guarded([&] { form->ed1Change(nullptr); });
        QCOMPARE(dialogs.LastText(), QStringLiteral("Invalid floating point operation."));
        form->cur1->SetSelection(3); // the blank line: no code, no rate
        Guarded([&] { form->ed1Change(nullptr); });
        QCOMPARE(dialogs.LastText(), QStringLiteral("'' is not a valid floating point value."));
    }

    // An empty file is still a rate file, so there is no message and the euro is listed alone.
    // Entry 1 does not exist, which leaves the second picker at -1, and a change of amount is then
    // passed over without an error.
    void emptyRateFileLeavesTheSecondPickerEmpty()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("");
        QCOMPARE(form->cur1->count(), 1);
        QCOMPARE(form->cur2->Selection(), -1);
        form->ed1->SetValue(3);
        QVERIFY(Guarded([&] { form->ed1Change(nullptr); }));
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // The field the user last changed is the one converted from: an edit or
    // a press into a field makes it the source, focus passing through by Tab
    // or Shift+Tab does not. Each step of a row goes to the focused control:
    // "tab", "backtab", "up", "wheel", "down", "keys:<text>", or
    // "click:ed1"/"click:ed2" for a mouse press into that field.
    void lastChangedFieldIsTheSource_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("fromSecond");
        QTest::addColumn<QString>("ed1");
        QTest::addColumn<QString>("ed2");
        // Rates: USD=2, GBP=0.5; the second picker starts at USD.
        QTest::newRow("typed, tabbed through the other field, a currency typed")
            << QStringList{"keys:1000", "tab", "tab", "tab", "keys:GBP"} << false << "1,000.00"
            << "500.00";
        QTest::newRow("tabbed through both ways, a currency stepped")
            << QStringList{"keys:8", "tab", "backtab", "tab", "tab", "tab", "down"} << false
            << "8.00"
            << "4.00";
        QTest::newRow("typed into the second, tabbed on, a currency stepped")
            << QStringList{"tab", "keys:6", "tab", "tab", "down"} << true << "12.00"
            << "6.00";
        QTest::newRow("a press into the second field, no edit")
            << QStringList{"click:ed2", "tab", "tab", "down"} << true << "4.00"
            << "2.00";
        QTest::newRow("a press into the first after editing the second")
            << QStringList{"click:ed2", "keys:4", "click:ed1", "tab", "tab", "tab", "down"} << false
            << "21.00"
            << "10.50";
        QTest::newRow("stepped by key in the field tabbed into")
            << QStringList{"tab", "up"} << true << "1.50"
            << "3.00";
        QTest::newRow("stepped by the wheel in the field tabbed into")
            << QStringList{"tab", "wheel"} << true << "1.50"
            << "3.00";
        QTest::newRow("deleted in the second field")
            << QStringList{"tab", "keys:12", "backspace"} << true << "0.50"
            << "1.00";
        // Tab's round: the two fields, the two pickers, the update label.
        QTest::newRow("only tabbed around")
            << QStringList{"tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "down"} << false
            << "1.00"
            << "0.50";
    }

    void lastChangedFieldIsTheSource()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, fromSecond);
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\nGBP=0.5\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->ed1);
        for (const QString &step : steps) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus, qPrintable(step));
            if (step == "tab")
                QTest::keyClick(focus, Qt::Key_Tab);
            else if (step == "backtab")
                QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            else if (step == "up")
                QTest::keyClick(focus, Qt::Key_Up);
            else if (step == "down")
                QTest::keyClick(focus, Qt::Key_Down);
            else if (step == "backspace")
                QTest::keyClick(focus, Qt::Key_Backspace);
            else if (step == "wheel") {
                const QPoint at = focus->rect().center();
                QWheelEvent wheel(at, focus->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(focus, &wheel);
            } else if (step.startsWith("keys:"))
                QTest::keyClicks(focus, step.mid(5));
            else if (step.startsWith("click:"))
                QTest::mouseClick(step == "click:ed1" ? form->ed1 : form->ed2, Qt::LeftButton,
                                  Qt::NoModifier, QPoint(4, 10));
            else
                QFAIL(qPrintable("unknown step " + step));
        }
        QCOMPARE(TForm2Probe::Converter(*form).FromSecond(), fromSecond);
        QTEST(form->ed1->text(), "ed1");
        QTEST(form->ed2->text(), "ed2");
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    void followsAChangeOfRegionalSettings()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ed1->SetValue(1234.5);
        QCOMPARE(form->ed2->text(), QStringLiteral("2,469.00"));
        // Made after the amount is set, so it counts only what the change of locale causes.
        // Rewriting 1,234.50 as 1.234,50 is no edit and must not be signalled as one.
        QSignalSpy changes(form->ed1, &TAmountEdit::changed);

        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QEvent localeChange(QEvent::LocaleChange);
        // sendEvent returns once the form has handled the event, so the default locale can be put
        // back before the checks, any of which may end the test early.
        QCoreApplication::sendEvent(form.get(), &localeChange);
        QLocale::setDefault(before);

        QCOMPARE(form->ed1->text(), QStringLiteral("1.234,50"));
        QCOMPARE(form->ed2->text(), QStringLiteral("2.469,00"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    void windowLayout()
    {
        TDialogRecorder dialogs;
        const auto form = StartWith("USD=2\n");
        QCOMPARE(form->size(), QSize(574, 228));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->ed1->geometry(), QRect(112, 108, 100, 26));
        QCOMPARE(form->ed2->geometry(), QRect(112, 156, 100, 26));
        QCOMPARE(form->cur1->geometry(), QRect(224, 106, 240, 30));
        QCOMPARE(form->cur2->geometry(), QRect(224, 154, 240, 30));
        QCOMPARE(form->Image3->geometry(), QRect(48, 8, 476, 68));
        QCOMPARE(form->SpeedButton1->geometry(), QRect(520, 180, 46, 41));
        QCOMPARE(form->lab_update->pos(), QPoint(8, 210));
        // Picture numbers are catalogue rows, so the flag list needs exactly one image for each
        // row.
        QCOMPARE(form->il_flags.size(), CurrencyRowCount());
    }

    // The layout's fonts name a family the system has: the layout's own, or
    // the first of its substitutes that is installed, in the table's order.
    void layoutFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("substitutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed: kept, its substitutes unused")
            << QStringLiteral("DejaVu Sans") << QStringList{QStringLiteral("Liberation Sans")}
            << QStringLiteral("DejaVu Sans");
        // DejaVu Sans stands before Liberation Sans, so it must win even where both are installed.
        // This row and the one above need DejaVu Sans on the machine.
        QTest::newRow("missing: the first installed substitute")
            << QStringLiteral("Vallumo Test Missing A")
            << QStringList{QStringLiteral("Vallumo Test Missing B"), QStringLiteral("DejaVu Sans"),
                           QStringLiteral("Liberation Sans")}
            << QStringLiteral("DejaVu Sans");
        QTest::newRow("missing, no substitute installed: its own name")
            << QStringLiteral("Vallumo Test Missing C")
            << QStringList{QStringLiteral("Vallumo Test Missing D")}
            << QStringLiteral("Vallumo Test Missing C");
    }

    void layoutFonts()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, substitutes);
        QFETCH(QString, expected);
        QFont::insertSubstitutions(family, substitutes);
        const QFont font = PixelFont(family, 13);
        // The substitution table keeps its names in lower case; font families
        // match regardless of case.
        QCOMPARE(font.family().toLower(), expected.toLower());
        QCOMPARE(font.pixelSize(), 13);
        // The substitution table belongs to the whole application, so the row takes its entry out
        // again for the tests after it.
        QFont::removeSubstitutions(family);
    }

    // The calculator's echo: an edit of ed1 sets ed2, whose change runs the
    // conversion once more, which writes the same text and so ends there.
    void mainWindowEcho()
    {
        TDialogRecorder dialogs;
        TProgramFolder folder;
        folder.WriteRates("USD=2\nGBP=0.5\n");
        TForm2 form(folder.Options());
        QSignalSpy ed1Changed(form.ed1, &TAmountEdit::changed);
        QSignalSpy ed2Changed(form.ed2, &TAmountEdit::changed);
        QCOMPARE(form.ed1->text(), QStringLiteral("1.00"));
        QCOMPARE(form.ed2->text(), QStringLiteral("2.00"));

        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.ed1->hasFocus());
        QCOMPARE(form.ed1->selectedText(), QStringLiteral("1.00"));
        QCOMPARE(ed1Changed.count() + ed2Changed.count(), 0);

        QTest::keyClick(form.ed1, '5');
        QCOMPARE(form.ed1->text(), QStringLiteral("5.00"));
        QCOMPARE(form.ed2->text(), QStringLiteral("10.00"));
        QCOMPARE(ed1Changed.count(), 1);
        QCOMPARE(ed2Changed.count(), 1);

        QTest::keyClick(form.ed1, '0');
        QCOMPARE(form.ed2->text(), QStringLiteral("100.00"));
        QCOMPARE(ed1Changed.count() + ed2Changed.count(), 4);

        // A press on ed2's button turns the direction first.
        QTest::mouseClick(form.ed2->SpinButton(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, 12) /* on the up half */);
        QVERIFY(TForm2Probe::Converter(form).FromSecond());
        QCOMPARE(form.ed2->text(), QStringLiteral("101.00"));
        QCOMPARE(form.ed1->text(), QStringLiteral("50.50"));
        QCOMPARE(ed1Changed.count() + ed2Changed.count(), 6);
        QCOMPARE(dialogs.Shown.size(), 0);
    }
};

// The tests make real widgets, which need the QApplication this macro sets up; the guiless variant
// would not do.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
