#include "TestSupport.h"

#include "app/Edition.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TSpinButton.h"
#include "controls/U_Accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

// Links for screen readers: the role, the press action, and an interface
// that Qt had made before the widget became a link; pickers that keep their
// own names and give their entry; named up/down buttons.
class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void linkFollowsOnPress_data()
    {
        QTest::addColumn<bool>("describedFirst");
        QTest::newRow("marked, then described") << false;
        QTest::newRow("described first, its interface made") << true;
    }
    void linkFollowsOnPress()
    {
        QFETCH(bool, describedFirst);
        QLabel label(QStringLiteral("http://127.0.0.1:9"));
        const TAccessibleText text{QStringLiteral("Home page"), QStringLiteral("Opens it.")};
        int followed = 0;
        // Another child of the widget must not pass for the link's target.
        new QObject(&label);
        if (describedFirst) {
            Describe(&label, text);
            QVERIFY(QAccessible::queryAccessibleInterface(&label));
            MarkAsLink(&label, [&followed] { ++followed; });
        } else {
            MarkAsLink(&label, [&followed] { ++followed; });
            Describe(&label, text);
        }

        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), text.Name);
        QCOMPARE(link->text(QAccessible::Description), text.Description);
        QVERIFY(link->actionInterface());
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(followed, 1);
    }

    // A picker is read as its name, its role and its chosen entry: the
    // entry is its value and its text (the desktop's bridge hands the text
    // on for a combo box), and its list is its child with the entries and
    // the selection.
    void pickerReadsAsNameRoleAndEntry()
    {
        QWidget window;
        auto *picker = new TCurrencyPicker(&window);
        const QStringList entries = {QStringLiteral("EUR Euro"),
                                     QStringLiteral("USD United States Dollar"),
                                     QStringLiteral("ZAR South African Rand")};
        picker->SetEntries(int(entries.size()), [&entries](int i) {
            return TPickerEntry{entries[i], -1};
        });
        MarkAsNamedChoice(picker);
        Describe(picker, {QStringLiteral("First currency"), QStringLiteral("The currency.")});
        picker->SetSelection(1);
        picker->setGeometry(0, 0, 240, 30);
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(picker);
        QVERIFY(choice);
        QCOMPARE(choice->role(), QAccessible::ComboBox);
        QCOMPARE(choice->text(QAccessible::Name), QStringLiteral("First currency"));
        QCOMPARE(choice->text(QAccessible::Description), QStringLiteral("The currency."));
        QCOMPARE(choice->text(QAccessible::Value), entries[1]);
        QAccessibleTextInterface *text = choice->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), entries[1]);

        QCOMPARE(choice->childCount(), 1);
        QAccessibleInterface *list = choice->child(0);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(choice->indexOfChild(list), 0);
        QCOMPARE(list->parent(), choice);
        QCOMPARE(list->childCount(), int(entries.size()));
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(list->child(i)->text(QAccessible::Name), entries[i]);

        picker->showPopup();
        QTRY_VERIFY(picker->view()->isVisible());
        QVERIFY(choice->state().expanded);
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(!list->child(0)->state().selected);
        picker->hidePopup();

        // The text follows the user's choice. (Qt announces it to the
        // desktop's bridge only while a screen reader listens:
        // scripts/atspi-check.py checks that.)
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->Selection(), 2);
        QCOMPARE(text->text(0, text->characterCount()), entries[2]);
    }

    // The up/down buttons of an amount field are one named button that
    // steps by its increase and decrease actions.
    void stepButtonsAreNamed()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=2\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        QAccessibleInterface *buttons =
            QAccessible::queryAccessibleInterface(form.ed1->SpinButton());
        QVERIFY(buttons);
        QCOMPARE(buttons->role(), QAccessible::PushButton);
        QCOMPARE(buttons->text(QAccessible::Name), Edition().StepButtons.Name);
        QCOMPARE(buttons->text(QAccessible::Description), Edition().StepButtons.Description);
        QAccessibleActionInterface *actions = buttons->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.ed1->Value(), 2);
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(form.ed1->Value(), 0);
        QCOMPARE(dialogs.Shown.size(), 0);
    }
};

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
