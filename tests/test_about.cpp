/*
 * Checks the about window: its fixed layout, the texts it sets on show, its links by mouse,
 * keyboard and screen reader, and the ways it opens over the main window and closes again. The
 * addresses it opens land in a TUrlRecorder, so no browser starts. Since a modal window blocks its
 * caller, tests that open it so first queue their steps on a zero timer, which then runs inside
 * the window's own event loop.
 */
#include "TestSupport.h"

#include "about/Unit3.h"
#include "app/U_Application.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "core/Edition.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString HomePage = QStringLiteral("http://127.0.0.1:8080");

// The main window with rates and its about window wired to it, the about
// window hidden as at start (TShownWindows shows both instead).
struct TBothWindows
{
    // The order of these members matters, as they are destroyed in reverse: the about window goes
    // before the main window it points to, and the recorder and the folder outlast both.
    TProgramFolder Folder;
    TDialogRecorder Dialogs;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;

    TBothWindows()
    {
        Folder.WriteRates("USD=1.2345\n");
        Form2 = std::make_unique<TForm2>(Folder.Options());
        Form3 = std::make_unique<TForm3>(HomePage, Form2.get());
        // The windows know each other both ways: Form3 got Form2 on construction, and this call
        // gives Form2 the window that F1 and the about button open.
        Form2->SetAboutWindow(Form3.get());
        Form2->show();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name without the ending, which then runs once for each row.
class TestAbout : public QObject
{
    Q_OBJECT

private:
    // Runs the window modally, does `close` once it is up, and reports
    // whether that ended the modal loop with the window hidden.
    static bool ExecAndClose(TForm3 &form, const std::function<void()> &close)
    {
        // The zero timer fires only once exec() runs its loop. A failing QVERIFY leaves just this
        // lambda, so close() is then skipped and the watchdog ends the loop.
        QTimer::singleShot(0, &form, [&form, close] {
            QVERIFY(form.isVisible());
            close();
        });
        // A window that does not close would hang the test; give up instead.
        bool gaveUp = false;
        // The timer is local and dies with this call, so it cannot fire later and write to a
        // gaveUp that no longer exists.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &form, [&form, &gaveUp] {
            gaveUp = true;
            // Hiding a dialog ends its exec() loop, so the call below returns.
            form.hide();
        });
        watchdog.start(5000);
        form.exec();
        // A hidden window alone proves nothing, since the watchdog hides it too; the flag tells
        // the two cases apart.
        return !gaveUp && !form.isVisible();
    }

private slots:
    void initTestCase() { SetUpApplication(); }

    void layout()
    {
        TForm3 form(HomePage);
        QCOMPARE(form.windowTitle(), QStringLiteral("Harthorne Media Freeware Collection"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form.minimumSize(), QSize(440, 147));
        QCOMPARE(form.maximumSize(), QSize(440, 147));
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.Image2->geometry(), QRect(16, 24, 48, 48));
        QCOMPARE(form.Image2->pixmap().size(), QSize(48, 48));
        QVERIFY(form.BitBtn1->isDefault());
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
        // The check mark comes with the first show.
        form.show();
        QVERIFY(!form.BitBtn1->icon().isNull());
    }

    void textsSetOnEveryShow()
    {
        TForm3 form(HomePage);
        // The second pass is the telling one: both labels were overwritten while the window was
        // hidden, so their texts can come back only from the show itself, not from the
        // constructor.
        for (int show = 1; show <= 2; ++show) {
            form.show();
            QCOMPARE(form.Label8->text(),
                     QStringLiteral("This software has been developed by Harthorne Media GmbH."));
            QCOMPARE(form.url_harthorne->text(), HomePage);
            form.hide();
            form.Label8->setText(QStringLiteral("changed"));
            form.url_harthorne->setText(QStringLiteral("changed"));
        }
    }

    void linkOpensTheAddressItShows_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        QTest::newRow("home page") << HomePage << HomePage;
        // HomePage has 21 characters, so this address has 21 + 1 + 999 = 1021, and the expected
        // cut keeps the first 999: the home page, the slash and 977 letters.
        const QString longAddress = HomePage + QLatin1Char('/') + QString(999, QLatin1Char('a'));
        QTest::newRow("cut to the 999 characters before the terminator")
            << longAddress << longAddress.left(999);
        // Here the letters number 998 - 21 = 977, which makes 21 + 1 + 977 = 999 in all, the
        // longest address that is opened uncut.
        const QString exact =
            HomePage + QLatin1Char('/') + QString(998 - HomePage.size(), QLatin1Char('b'));
        QTest::newRow("999 characters kept whole") << exact << exact;
    }
    void linkOpensTheAddressItShows()
    {
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        TUrlRecorder browser;
        TForm3 form(shown);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.url_harthorne, Qt::LeftButton, {}, QPoint(150, 8));

        QCOMPARE(browser.Opened.size(), 1);
        QCOMPARE(browser.Opened.front().toString(), opened);
        // Nothing in the program changes.
        QVERIFY(form.isVisible());
        // The cut applies to the opened address alone: in the long row the label still holds all
        // 1021 characters.
        QCOMPARE(form.url_harthorne->text(), shown);
    }

    void sourcesOpenTheirPages()
    {
        TUrlRecorder browser;
        TForm3 form(HomePage);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // One source is followed by mouse and the other by Return, and the list compared below
        // also fixes the order and rules out a double opening.
        QTest::mouseClick(form.url_ecb, Qt::LeftButton, {}, QPoint(4, 8));
        QTest::keyClick(form.url_un, Qt::Key_Return);
        QCOMPARE(browser.Opened, (QList<QUrl>{QUrl(QString::fromLatin1(CentralBankPage)),
                                              QUrl(QString::fromLatin1(WorldRatesPage))}));
        // Tab goes from the home page to each source, then to the button.
        const auto nextByTab = [](QWidget *widget) {
            // The focus chain also holds widgets that Tab passes over, so the loop moves on until
            // one accepts Tab. It steps before it tests, or it would stop at the starting widget.
            do
                widget = widget->nextInFocusChain();
            while (!(widget->focusPolicy() & Qt::TabFocus));
            return widget;
        };
        QCOMPARE(nextByTab(form.url_harthorne), form.url_ecb);
        QCOMPARE(nextByTab(form.url_ecb), form.url_un);
        QCOMPARE(nextByTab(form.url_un), form.BitBtn1);
        QCOMPARE(QAccessible::queryAccessibleInterface(form.url_un)->role(), QAccessible::Link);
    }

    void clickFromElsewhereOpensTheHomePage()
    {
        TUrlRecorder browser;
        TForm3 form(HomePage);
        // The sender handed over is the OK button, not a link, and the handler then has to fall
        // back on the home page.
        form.url_programClick(form.BitBtn1);
        QCOMPARE(browser.Opened, QList<QUrl>{QUrl(HomePage)});
    }

    // The link and the banner are links to a screen reader too, and its
    // press action follows them as a click does.
    void screenReadersFollowTheLinks()
    {
        TUrlRecorder browser;
        TProgramFolder folder;
        folder.WriteRates("USD=1.2345\n");
        TDialogRecorder dialogs;
        // The banner opens the server address from the options. It differs from HomePage, so a
        // link that opened the other one's address would be noticed.
        const QString server = QStringLiteral("http://127.0.0.1:9");
        TForm2 form2(folder.Options(server));
        TForm3 form3(HomePage, &form2);
        form3.show();
        const QList<std::pair<QWidget *, QString>> links = {{form3.url_harthorne, HomePage},
                                                            {form2.Image4, server}};
        for (const auto &[widget, address] : links) {
            QAccessibleInterface *link = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(link);
            QCOMPARE(link->role(), QAccessible::Link);
            QAccessibleActionInterface *actions = link->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Cleared before each press, so that the comparison sees this link alone and fails if
            // it opens twice.
            browser.Opened.clear();
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(browser.Opened, QList<QUrl>{QUrl(address)});
        }
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    void closingHidesAndKeepsTheWindow_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("close button") << 3;
    }
    void closingHidesAndKeepsTheWindow()
    {
        QFETCH(int, how);
        // The window lives on the heap so that it could delete itself on closing without harm to
        // the test; the QPointer would then turn null.
        auto *form = new TForm3(HomePage);
        QPointer<TForm3> alive(form);
        const auto close = [form, how] {
            switch (how) {
            case 0: QTest::mouseClick(form->BitBtn1, Qt::LeftButton); break;
            // This key and Escape go to the window rather than to a button: a QDialog clicks its
            // default button for the one and rejects for the other.
            case 1: QTest::keyClick(form, Qt::Key_Return); break;
            case 2: QTest::keyClick(form, Qt::Key_Escape); break;
            default: form->close(); break;
            }
        };
        QVERIFY(ExecAndClose(*form, close));
        // deleteLater() only posts an event. Delivering such events now makes a pending deletion
        // happen before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        // And it shows again, with its texts, on the next call.
        form->Label8->clear();
        // Label8 was emptied while the window was hidden, so the text found here must have been
        // set by this second show.
        QVERIFY(ExecAndClose(*form, [form] {
            QCOMPARE(form->Label8->text(), Edition().AboutText);
            form->BitBtn1->click();
        }));
        QVERIFY(alive);
        delete form;
    }

    // The keyboard alone: F1 from any control of the main window opens the
    // window; there Enter is the OK button's, Tab reaches the link and
    // Enter or Space opens it.
    void keyboardReachesTheWindowAndItsLink_data()
    {
        QTest::addColumn<int>("from"); // 0 to 3: ed1, ed2, cur1, cur2
        QTest::addColumn<int>("key");
        QTest::newRow("F1 in ed1, the link by Enter") << 0 << int(Qt::Key_Return);
        QTest::newRow("F1 in cur2, the link by Space") << 3 << int(Qt::Key_Space);
    }
    void keyboardReachesTheWindowAndItsLink()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        TUrlRecorder browser;
        TBothWindows windows;
        TForm2 &form2 = *windows.Form2;
        TForm3 &form3 = *windows.Form3;
        TDialogRecorder &dialogs = windows.Dialogs;
        // QApplication::focusWidget() is null while no window of the program is active, and F1 is
        // sent to that widget below.
        QVERIFY(QTest::qWaitForWindowActive(&form2));
        QWidget *const controls[] = {form2.ed1, form2.ed2, form2.cur1, form2.cur2};
        controls[from]->setFocus(Qt::TabFocusReason);

        // The findings go into flags and are checked after the loop: a QVERIFY failing inside the
        // lambda would leave it early, with the modal window still open.
        bool shown = false, okFirst = false, linkByTab = false;
        // Queued before F1 is pressed, because that key press returns only when the modal window
        // has closed.
        QTimer::singleShot(0, &form3, [&] {
            shown = form3.isVisible();
            okFirst = form3.focusWidget() == form3.BitBtn1;
            // OK is the last stop in the Tab order, so Tab wraps round to the home page link.
            QTest::keyClick(form3.BitBtn1, Qt::Key_Tab);
            linkByTab = form3.focusWidget() == form3.url_harthorne;
            // The link has to use the key itself: an Enter passed on to the dialog would press OK
            // instead.
            QTest::keyClick(form3.url_harthorne, Qt::Key(key));
            QTest::keyClick(form3.url_harthorne, Qt::Key_Tab); // back to OK
            QTest::keyClick(form3.BitBtn1, Qt::Key_Return);
            if (form3.isVisible()) // not closed: end the test's modal loop all the same
                form3.reject();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(shown);
        QVERIFY(okFirst);
        QVERIFY(linkByTab);
        QCOMPARE(browser.Opened, QList<QUrl>{QUrl(HomePage)});
        QVERIFY(!form3.isVisible());
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    void aboutButtonShowsItCentredOverTheMainWindow()
    {
        TBothWindows windows;
        TForm2 &form2 = *windows.Form2;
        TForm3 &form3 = *windows.Form3;
        TDialogRecorder &dialogs = windows.Dialogs;
        QVERIFY(QTest::qWaitForWindowExposed(&form2));

        QPoint offset;
        bool wasModal = false;
        QTimer::singleShot(0, &form3, [&] {
            // Being the active modal widget shows that the window was opened modally and not
            // merely shown.
            wasModal = form3.isVisible() && QApplication::activeModalWidget() == &form3;
            // Measured while the window is up, and with the frames, so that title bars and borders
            // count towards the centre.
            offset = form3.frameGeometry().center() - form2.frameGeometry().center();
            form3.BitBtn1->click();
        });
        QTest::mouseClick(form2.SpeedButton1, Qt::LeftButton);
        QVERIFY(wasModal);
        // Centres are whole pixels, so rounding can shift either axis. The sum of both shifts may
        // reach 2: 1 across and 1 down passes, 2 across and 1 down does not.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
        QVERIFY(!form3.isVisible());
        QVERIFY(form2.isVisible());
        QCOMPARE(dialogs.Shown.size(), 0);
    }
};

// The macro supplies main() with a QApplication. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
