// The rate details window, and how the main window opens it and tells it
// the pair, in each edition.

#include "TestSupport.h"

#include "app/U_Application.h"
#include "controls/TCurrencyPicker.h"
#include "core/Edition.h"
#include "details/F_Details.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <QtTest>

#include <memory>

namespace {

const bool German = &Edition() == &GermanEdition();

// The main window with rates, and the details window it makes on first
// open, as the application wires them; Made counts the windows made.
struct TWindows
{
    TProgramFolder Folder;
    TDialogRecorder Dialogs;
    std::unique_ptr<TForm2> Form2;
    int Made = 0;

    TWindows()
    {
        Folder.WriteRates(German ? "USD=1,1415\nGBP=0,85\nARS=1623,71\n"
                                 : "USD=1.1415\nGBP=0.85\nARS=1623.71\n");
        TProgramFolder::SetFileTime(Folder.RateFile(),
                                    QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2)));
        Form2 = std::make_unique<TForm2>(Folder.Options());
        Form2->SetDetailsWindow([this, form4 = static_cast<TForm4 *>(nullptr)]() mutable {
            if (!form4) {
                form4 = new TForm4(Form2.get(), QLocale(QLocale::English, QLocale::UnitedStates));
                ++Made;
            }
            return form4;
        });
    }

    bool Show()
    {
        Form2->show();
        return QTest::qWaitForWindowActive(Form2.get());
    }

    TForm4 *Details() const { return Form2->DetailsWindow(); }

    void Choose(TCurrencyPicker *picker, const char *code) const
    {
        for (int i = 0; i < picker->count(); ++i)
            if (picker->EntryCode(i) == QLatin1String(code))
                picker->setCurrentIndex(i); // as the user's choice: changed() follows
    }
};

// Every interface below the window, depth first.
void Collect(QAccessibleInterface *node, QList<QAccessibleInterface *> &all)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface *child = node->child(i)) {
            all.append(child);
            Collect(child, all);
        }
}

} // namespace

class TestDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(); }

    // F2, a click on the update label and Enter on it when Tab has brought
    // the focus there each open the one window, made on the first open and
    // never at start-up; the main window stays live beside it.
    void opens_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << QStringLiteral("F2");
        QTest::newRow("a click on the update label") << QStringLiteral("click");
        QTest::newRow("Enter on the update label") << QStringLiteral("enter");
    }
    void opens()
    {
        QFETCH(QString, how);
        TWindows windows;
        QVERIFY(windows.Show());
        QCOMPARE(windows.Made, 0);
        QCOMPARE(windows.Details(), nullptr);
        TForm2 &form = *windows.Form2;
        const auto open = [&] {
            if (how == QLatin1String("F2"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            else if (how == QLatin1String("click"))
                QTest::mouseClick(form.lab_update, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(4, form.lab_update->height() / 2));
            else {
                // The label is the last stop of Tab, after the second picker.
                form.cur2->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(form.cur2->hasFocus());
                QTest::keyClick(form.cur2, Qt::Key_Tab);
                QVERIFY(form.lab_update->hasFocus());
                QTest::keyClick(form.lab_update, Qt::Key_Return);
            }
        };
        open();
        QCOMPARE(windows.Made, 1);
        TForm4 *details = windows.Details();
        QVERIFY(details);
        QVERIFY(details->isVisible());
        QCOMPARE(details->windowTitle(),
                 German ? QStringLiteral("Kursdetails") : QStringLiteral("Rate details"));
        QVERIFY(!details->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.1415 USD"));

        // Opened again, the same window comes to the front.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        open();
        QCOMPARE(windows.Made, 1);
        QCOMPARE(windows.Details(), details);
        QVERIFY(details->isVisible());
        QCOMPARE(windows.Dialogs.Shown.size(), 0);
    }

    // Escape closes the window; the next open shows it again, not another.
    void escapeCloses()
    {
        TWindows windows;
        QVERIFY(windows.Show());
        windows.Form2->lab_updateClick(windows.Form2->lab_update);
        TForm4 *details = windows.Details();
        QVERIFY(QTest::qWaitForWindowActive(details));
        QTRY_COMPARE(QApplication::activeWindow(), details);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!details->isVisible());
        // The main window's F2 shows it again.
        windows.Form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windows.Form2.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(details->isVisible());
        QCOMPARE(windows.Made, 1);
    }

    // While open it follows the main window's pair, typed amounts and all.
    void followsThePair()
    {
        TWindows windows;
        QVERIFY(windows.Show());
        TForm2 &form = *windows.Form2;
        form.lab_updateClick(form.lab_update);
        TForm4 *details = windows.Details();
        QVERIFY(details);
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 1.1415 USD"));
        QCOMPARE(details->lab_backward->text(), QStringLiteral("1 USD = 0.87604 EUR"));
        QVERIFY(details->lab_origin2->text().startsWith(QLatin1String("USD: ")));
        QVERIFY(details->lab_origin2->text().endsWith(QLatin1String("7/6/2026")));
        QVERIFY(details->lab_cross->isHidden());

        windows.Choose(form.cur2, "GBP");
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 EUR = 0.85 GBP"));
        QVERIFY(details->lab_origin2->text().startsWith(QLatin1String("GBP: ")));
        windows.Choose(form.cur1, "USD");
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 USD = 0.744634 GBP"));
        QVERIFY(details->lab_origin1->text().startsWith(QLatin1String("USD: ")));
        QVERIFY(!details->lab_cross->isHidden());
        QCOMPARE(details->lab_cross->text(), Edition().DetailsCrossNote);

        // Both sides on one currency: one origin line.
        windows.Choose(form.cur2, "USD");
        QCOMPARE(details->lab_forward->text(), QStringLiteral("1 USD = 1 USD"));
        QVERIFY(details->lab_origin2->isHidden());
        QCOMPARE(windows.Dialogs.Shown.size(), 0);
    }

    // The button and F5 in the window ask for a check; while one runs the
    // button waits, and neither asks again.
    void checkNow()
    {
        TForm4 details(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
        details.show();
        QVERIFY(QTest::qWaitForWindowActive(&details));
        QSignalSpy requested(&details, &TForm4::CheckRequested);
        QCOMPARE(details.btn_check->text(),
                 German ? QStringLiteral("Jetzt prüfen") : QStringLiteral("Check now"));
        details.btn_check->click();
        QCOMPARE(requested.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(requested.count(), 2);

        details.CheckStarted();
        QVERIFY(details.Checking());
        QVERIFY(!details.btn_check->isEnabled());
        QCOMPARE(details.btn_check->text(), Edition().DetailsChecking);
        QTest::keyClick(&details, Qt::Key_F5);
        QCOMPARE(requested.count(), 2);

        details.CheckEnded();
        QVERIFY(details.btn_check->isEnabled());
        QCOMPARE(details.btn_check->text(), Edition().DetailsCheckNow);
        QTest::keyClick(&details, Qt::Key_F5);
        QCOMPARE(requested.count(), 3);
    }

    // A source's check shows in its line; the others stay unchecked.
    void showsChecks()
    {
        TForm4 details(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(details.lab_check_un->text().endsWith(Edition().DetailsNotChecked));
        details.ShowCheck({TRateSource::World, {}, TCheckResult::HttpStatus, 503, {}, {}});
        QVERIFY2(details.lab_check_un->text().endsWith(Edition().DetailsHttpStatus.arg(503)),
                 qPrintable(details.lab_check_un->text()));
        QVERIFY(details.lab_check_ecb->text().endsWith(Edition().DetailsNotChecked));
        QVERIFY(details.lab_check_history->text().endsWith(Edition().DetailsNotChecked));
    }

    // The chart's controls: the range, the whole history's fetch with its
    // progress and Cancel, and the place the chart goes.
    void chartControls()
    {
        TForm4 details(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        QSignalSpy ranges(&details, &TForm4::RangeChosen);
        QSignalSpy requested(&details, &TForm4::WholeHistoryRequested);
        QSignalSpy cancelled(&details, &TForm4::WholeHistoryCancelled);

        QCOMPARE(details.cb_range->count(), 4);
        details.cb_range->setCurrentIndex(int(TChartRange::Month));
        QCOMPARE(ranges.count(), 1);
        QCOMPARE(ranges.at(0).at(0).toInt(), int(TChartRange::Month));

        QVERIFY(!details.pb_whole->isVisible());
        QVERIFY(!details.btn_cancel->isVisible());
        details.btn_whole->click();
        QCOMPARE(requested.count(), 1);
        QVERIFY(details.FetchingWholeHistory());
        QVERIFY(details.pb_whole->isVisible());
        QVERIFY(details.btn_cancel->isVisible());
        QVERIFY(!details.btn_whole->isEnabled());
        details.btn_whole->click();
        QCOMPARE(requested.count(), 1);
        // Sizes past an int's range count as well.
        details.SetWholeHistoryProgress(qint64(3) << 32, qint64(12) << 32);
        QCOMPARE(details.pb_whole->value(), details.pb_whole->maximum() / 4);
        details.SetWholeHistoryProgress(10, 0); // a size not known
        QCOMPARE(details.pb_whole->maximum(), 0);
        details.btn_cancel->click();
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!details.pb_whole->isVisible());
        QVERIFY(!details.btn_cancel->isVisible());
        QVERIFY(details.btn_whole->isEnabled());

        // Its end, however it ended, ends the progress too.
        details.btn_whole->click();
        QCOMPARE(requested.count(), 2);
        details.SetWholeHistoryProgress(5, 10);
        details.WholeHistoryEnded();
        QVERIFY(!details.pb_whole->isVisible());
        QCOMPARE(cancelled.count(), 1);

        // A chart goes into its place; the next replaces it.
        auto *first = new QWidget;
        details.SetChart(first);
        QCOMPARE(first->parentWidget(), details.pan_chart);
        QVERIFY(first->isVisible());
        QPointer<QWidget> gone(first);
        auto *second = new QWidget;
        details.SetChart(second);
        QCOMPARE(details.Chart(), second);
        QTRY_VERIFY(gone.isNull());
    }

    // No line is cut: each wrapped line gets the height its text needs at
    // its width, with the longest checks of either edition, also when a
    // longer text comes while the window is open.
    void linesAreWhole()
    {
        TForm4 details(nullptr, QLocale(QLocale::German, QLocale::Germany));
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        const TInstant when = Now();
        details.ShowCheck(
            {TRateSource::CentralBank, when, TCheckResult::Newer, 0, {}, QDate(2027, 1, 4)});
        details.ShowCheck({TRateSource::World,
                           when,
                           TCheckResult::Refused,
                           0,
                           QStringLiteral("the newest rate is older than 75 days"),
                           {}});
        details.ShowCheck({TRateSource::History, when, TCheckResult::Skipped, 0, {}, {}});
        // The window grows as its layout is next done, which a slow machine
        // (or a sanitizer's build) may take more than one pass of events for.
        const auto whole = [&details] {
            for (QLabel *line : details.findChildren<QLabel *>())
                if (line->isVisible() && line->wordWrap()
                    && line->height() < line->heightForWidth(line->width()))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(whole(), 5000);
        for (QLabel *line : details.findChildren<QLabel *>()) {
            if (!line->isVisible() || !line->wordWrap())
                continue;
            QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(line->objectName())
                                    .arg(line->height())
                                    .arg(line->heightForWidth(line->width()))));
        }
    }

    // A screen reader finds every part of the window named, and the update
    // label as a link that opens it.
    void accessibleTree()
    {
        TWindows windows;
        QVERIFY(windows.Show());
        QAccessibleInterface *label =
            QAccessible::queryAccessibleInterface(windows.Form2->lab_update);
        QVERIFY(label);
        QCOMPARE(label->role(), QAccessible::Link);
        QCOMPARE(label->text(QAccessible::Name), windows.Form2->lab_update->text());
        QCOMPARE(label->text(QAccessible::Description), Edition().UpdateLabel.Description);
        QVERIFY(label->actionInterface());
        label->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        TForm4 *details = windows.Details();
        QVERIFY(details);
        QVERIFY(details->isVisible());

        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(details);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), Edition().DetailsCaption);
        QList<QAccessibleInterface *> all;
        Collect(window, all);
        QSet<QObject *> seen;
        for (QAccessibleInterface *node : all) {
            if (node->state().invisible)
                continue;
            seen.insert(node->object());
            QVERIFY2(
                !node->text(QAccessible::Name).trimmed().isEmpty(),
                qPrintable(node->object() ? node->object()->objectName() : QStringLiteral("?")));
        }
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 details->lab_forward, details->lab_backward, details->lab_origin1,
                 details->lab_origin2, details->lab_check_ecb, details->lab_check_un,
                 details->lab_check_history, details->btn_check, details->cb_range,
                 details->btn_whole, details->pan_chart})
            QVERIFY2(seen.contains(widget), qPrintable(widget->objectName()));
        QCOMPARE(QAccessible::queryAccessibleInterface(details->btn_check)
                     ->text(QAccessible::Description),
                 Edition().DetailsCheckButton.Description);
        // The lines are read as text, and Tab reaches each.
        QCOMPARE(QAccessible::queryAccessibleInterface(details->lab_forward)->role(),
                 QAccessible::StaticText);
        QCOMPARE(details->lab_forward->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        QCOMPARE(windows.Dialogs.Shown.size(), 0);
    }
};

QTEST_MAIN(TestDetails)
#include "test_details.moc"
