#include "TestSupport.h"

#include "about/Unit3.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TSpinButton.h"
#include "controls/U_Accessible.h"
#include "core/Edition.h"
#include "data/U_Data.h"
#include "main/F_Main.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

// What the desktop's accessibility bridge would do with an event about the
// object sent right now: it passes on only the events whose object has a
// valid interface. Returns whether it would, and the object's text selection
// as a screen reader would read it then (none: 0, 0).
std::pair<bool, std::pair<int, int>> HeardNow(QObject *object)
{
    const QAccessibleTextSelectionEvent event(object, 0, 0);
    QAccessibleInterface *iface = event.accessibleInterface();
    std::pair<int, int> selection{0, 0};
    if (QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
        text && text->selectionCount() > 0)
        text->selection(0, &selection.first, &selection.second);
    return {iface != nullptr, selection};
}

} // namespace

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
        const QStringList entries = {QStringLiteral("EUR Euro"), QStringLiteral("USD US Dollar"),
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

    // While the picker has the focus its entry, drawn highlighted, is its
    // text's selection: a screen reader reads out a new entry that arrives
    // selected. (The event that brings it, a text inserted into the picker,
    // goes to the desktop's bridge only while a screen reader listens, which
    // the offscreen platform has none of: scripts/atspi-check.py checks it,
    // and with --orca that Orca speaks it.) Once the list is closed none of
    // its entries is focused.
    void pickerEntryIsSelectedTextAndListLosesFocus()
    {
        QWidget window;
        auto *picker = new TCurrencyPicker(&window);
        const QStringList entries = {QStringLiteral("EUR Euro"), QStringLiteral("USD US Dollar"),
                                     QStringLiteral("ZAR South African Rand")};
        picker->SetEntries(int(entries.size()), [&entries](int i) {
            return TPickerEntry{entries[i], -1};
        });
        MarkAsNamedChoice(picker);
        Describe(picker, {QStringLiteral("First currency"), QStringLiteral("The currency.")});
        picker->SetSelection(0);
        picker->setGeometry(0, 0, 240, 30);
        window.resize(300, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->setFocus();
        QTRY_VERIFY(picker->hasFocus());
        QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(picker);
        QAccessibleTextInterface *text = choice->textInterface();
        int start = -1, end = -1;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE((QPair<int, int>(start, end)), (QPair<int, int>(0, int(entries[0].size()))));

        // By key in the closed box and by typing: the new entry is selected.
        QTest::keyClick(picker, Qt::Key_Down);
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), entries[1]);
        QTest::keyClick(picker, Qt::Key_Z);
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), entries[2]);
        picker->SetSelection(0);
        // The name stays the picker's own.
        QCOMPARE(choice->text(QAccessible::Name), QStringLiteral("First currency"));

        // In the open list, then closed: no entry stays focused.
        picker->showPopup();
        QTRY_VERIFY(picker->view()->isVisible());
        QAccessibleInterface *list = choice->child(0);
        QVERIFY(list->child(0)->state().focused);
        QTest::keyClick(picker->view(), Qt::Key_Down);
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QTRY_VERIFY(!picker->view()->isVisible());
        QCOMPARE(picker->Selection(), 1);
        // The chosen entry stays selected; none stays focused.
        QTRY_VERIFY(!list->child(1)->state().focused);
        for (int i = 0; i < list->childCount(); ++i)
            QVERIFY2(!list->child(i)->state().focused, qPrintable(entries[i]));
        QVERIFY(list->child(1)->state().selected);

        // Without the focus the entry is not highlighted, nor selected text.
        picker->clearFocus();
        QVERIFY(!picker->hasFocus());
        QCOMPARE(text->selectionCount(), 0);
    }

    // The main window reads as a frame; the about button's press action
    // returns before the about window opens, which then opens from the event
    // loop (a screen reader's call does not wait for the window to close).
    void mainWindowAndAboutButton()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=2\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        TForm3 about(QStringLiteral("http://127.0.0.1:9"), &form);
        form.SetAboutWindow(&about);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), Edition().MainCaption);

        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(form.SpeedButton1);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), Edition().AboutButton.Name);
        QVERIFY(button->actionInterface());
        QCOMPARE(button->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        bool shownModal = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &about, [&] {
            if (about.isVisible() && QApplication::activeModalWidget() == &about) {
                shownModal = true;
                watch.stop();
                about.BitBtn1->click();
            }
        });
        watch.start(10);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!about.isVisible());
        QVERIFY(!shownModal);
        QTRY_VERIFY(shownModal);
        QTRY_VERIFY(!about.isVisible());
        QCOMPARE(dialogs.Shown.size(), 0);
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
        QCOMPARE(buttons->text(QAccessible::Name), Edition().FirstSteps.Name);
        QCOMPARE(buttons->text(QAccessible::Description), Edition().FirstSteps.Description);
        // Each field's buttons have a name of their own.
        QAccessibleInterface *second =
            QAccessible::queryAccessibleInterface(form.ed2->SpinButton());
        QVERIFY(second);
        QCOMPARE(second->text(QAccessible::Name), Edition().SecondSteps.Name);
        QVERIFY(second->text(QAccessible::Name) != buttons->text(QAccessible::Name));
        QAccessibleActionInterface *actions = buttons->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.ed1->Value(), 2);
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(form.ed1->Value(), 0);
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // An amount field answers every question about its text at once, with
    // the span of the boundary: a character, or the whole amount, which is
    // one word, sentence, line and paragraph.
    void amountTextAnswersEveryBoundary_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::newRow("character") << int(QAccessible::CharBoundary);
        QTest::newRow("word") << int(QAccessible::WordBoundary);
        QTest::newRow("sentence") << int(QAccessible::SentenceBoundary);
        QTest::newRow("line") << int(QAccessible::LineBoundary);
        QTest::newRow("paragraph") << int(QAccessible::ParagraphBoundary);
        QTest::newRow("none") << int(QAccessible::NoBoundary);
    }
    void amountTextAnswersEveryBoundary()
    {
        QFETCH(int, boundary);
        const auto type = QAccessible::TextBoundaryType(boundary);
        TAmountEdit field;
        MarkAsAmount(&field);
        field.SetValue(1234.56);
        const QString text = field.text();
        const int length = int(text.size());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&field);
        QVERIFY(iface && iface->textInterface());
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QAccessibleTextInterface *t = iface->textInterface();
        const bool character = type == QAccessible::CharBoundary;
        for (int offset = 0; offset <= length; ++offset) {
            int start = -9, end = -9;
            const QString at = t->textAtOffset(offset, type, &start, &end);
            if (character) {
                const int s = qMin(offset, length);
                const int e = qMin(offset + 1, length);
                QCOMPARE(at, text.mid(s, e - s));
                QCOMPARE(std::pair(start, end), std::pair(s, e));
            } else {
                QCOMPARE(at, text);
                QCOMPARE(std::pair(start, end), std::pair(0, length));
            }
            const QString before = t->textBeforeOffset(offset, type, &start, &end);
            QCOMPARE(before, character && offset > 0 ? text.mid(offset - 1, 1) : QString());
            QCOMPARE(text.mid(start, end - start), before);
            const QString after = t->textAfterOffset(offset, type, &start, &end);
            QCOMPARE(after, character && offset + 1 < length ? text.mid(offset + 1, 1) : QString());
            QCOMPARE(text.mid(start, end - start), after);
        }
        QCOMPARE(t->text(0, length), text);
        QCOMPARE(iface->text(QAccessible::Value), text);
    }

    // A field entered by the keyboard selects its whole amount before the
    // focus is told. A screen reader hears that selection with the focus,
    // which says "selected", and not on its own before it; a later change of
    // the selection it hears as it comes. Qt tells the bridge of a selection
    // right after the field's selectionChanged(), and of the focus right
    // after the application's focusChanged(); what a screen reader hears is
    // scripts/atspi-check.py --orca's to check.
    void keyboardEntryHeardOnceWithItsSelection_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab into the second field") << false;
        QTest::newRow("Shift+Tab back into the first") << true;
    }
    void keyboardEntryHeardOnceWithItsSelection()
    {
        QFETCH(bool, backwards);
        QList<std::pair<bool, std::pair<int, int>>> selections, focus;
        QWidget window;
        auto *first = new TAmountEdit(&window);
        auto *second = new TAmountEdit(&window);
        for (TAmountEdit *field : {first, second}) {
            MarkAsAmount(field);
            field->SetValue(1234.56);
        }
        first->setGeometry(0, 0, 200, 30);
        second->setGeometry(0, 40, 200, 30);
        window.resize(220, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        TAmountEdit *from = backwards ? second : first;
        TAmountEdit *into = backwards ? first : second;
        from->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(from->hasFocus());
        const std::pair<int, int> whole{0, int(into->text().size())};

        connect(into, &QLineEdit::selectionChanged, into,
                [&selections, into] { selections.append(HeardNow(into)); });
        connect(qApp, &QApplication::focusChanged, into, [&focus, into](QWidget *, QWidget *now) {
            if (now == into)
                focus.append(HeardNow(into));
        });
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(into->hasFocus());
        QCOMPARE(into->selectedText(), into->text());
        QCOMPARE(selections.size(), 1);
        QVERIFY2(!selections[0].first, "the select-all on entry heard apart from the focus");
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus[0], std::pair(true, whole));

        selections.clear();
        QTest::keyClick(into, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(selections.size(), 1);
        QCOMPARE(selections[0], std::pair(true, std::pair(0, whole.second - 1)));
    }

    // Every step, whatever makes it, is heard as the field's new value
    // (scripts/atspi-check.py --orca): the rewrite's own events (the caret's
    // move, which a screen reader speaks only when its offset changes, and
    // the text's) go nowhere, since the field's interface stands for nothing
    // meanwhile; the field then tells the replaced text and its new value,
    // which its value interface gives. Typing keeps its own events.
    void stepHeardAsNewValue_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("amounts");
        const QStringList up{"1,000.00", "1,001.00", "1,002.00"};
        QTest::newRow("Up") << QStringLiteral("up") << up;
        QTest::newRow("Down") << QStringLiteral("down")
                              << QStringList{"998.00", "997.00", "996.00"};
        QTest::newRow("wheel") << QStringLiteral("wheel") << up;
        QTest::newRow("up/down button") << QStringLiteral("button") << up;
    }
    void stepHeardAsNewValue()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, amounts);
        QWidget window;
        auto *field = new TAmountEdit(&window);
        MarkAsAmount(field);
        field->setGeometry(0, 0, 200, 30);
        window.resize(220, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->SetValue(999);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface->valueInterface());
        QCOMPARE(iface->valueInterface()->currentValue().toDouble(), 999.0);
        QCOMPARE(iface->valueInterface()->minimumStepSize().toDouble(), 1.0);

        QList<bool> heard; // the rewrite's changes, as the bridge would pass them on
        const auto record = [&heard, field] { heard.append(HeardNow(field).first); };
        connect(field, &QLineEdit::textChanged, field, record);
        connect(field, &QLineEdit::cursorPositionChanged, field, record);
        for (const QString &amount : amounts) {
            heard.clear();
            if (how == QLatin1String("up") || how == QLatin1String("down")) {
                QTest::keyClick(field, how == QLatin1String("up") ? Qt::Key_Up : Qt::Key_Down);
            } else if (how == QLatin1String("wheel")) {
                const QPointF at(20, 15);
                QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(field, &wheel);
            } else {
                emit field->SpinButton()->stepped(1);
            }
            QCOMPARE(field->text(), amount);
            QVERIFY(!heard.isEmpty());
            QVERIFY2(!heard.contains(true), "a step's rewrite heard apart from the step");
            QCOMPARE(iface->valueInterface()->currentValue().toDouble(), double(field->Value()));
            QVERIFY(HeardNow(field).first);
        }
        heard.clear();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!heard.isEmpty());
        QVERIFY(!heard.contains(false));

        // A value set by a screen reader is an edit of the field.
        iface->valueInterface()->setCurrentValue(12.5);
        QCOMPARE(field->text(), QStringLiteral("12.50"));
    }

    // Enter in a picker's open list takes the entry while the list is still
    // open: the box's new entry is told before the box has the focus again
    // (and then says its entry once), not after.
    void enterChoosesWhileListOpen()
    {
        QWidget window;
        auto *picker = new TCurrencyPicker(&window);
        const QStringList entries = {QStringLiteral("EUR Euro"), QStringLiteral("USD US Dollar")};
        picker->SetEntries(int(entries.size()), [&entries](int i) {
            return TPickerEntry{entries[i], -1};
        });
        MarkAsNamedChoice(picker);
        picker->SetSelection(0);
        picker->setGeometry(0, 0, 240, 30);
        window.resize(300, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->setFocus();
        QTRY_VERIFY(picker->hasFocus());
        picker->showPopup();
        QTRY_VERIFY(picker->view()->isVisible());
        QTest::keyClick(picker->view(), Qt::Key_Down);
        QList<bool> openAtChange;
        connect(picker, &QComboBox::currentIndexChanged, picker,
                [&openAtChange, picker] { openAtChange.append(picker->view()->isVisible()); });
        int changes = 0;
        connect(picker, &TCurrencyPicker::changed, picker, [&changes] { ++changes; });
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QTRY_VERIFY(!picker->view()->isVisible());
        QCOMPARE(picker->Selection(), 1);
        QCOMPARE(openAtChange, QList<bool>{true});
        QCOMPARE(changes, 1);
    }

    // Typing in one field is heard as the other field's new amount after the
    // typing pauses: a notification of the window with the result appears
    // (Orca speaks it: scripts/atspi-check.py --orca), drawing nothing.
    void resultHeardAfterPause()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=2\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.ed1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.ed1->hasFocus());
        const QList<QWidget *> notices =
            form.findChildren<QWidget *>(QStringLiteral("ResultNotice"));
        QCOMPARE(notices.size(), 2);
        for (QWidget *notice : notices) {
            QVERIFY(!notice->isVisible());
            QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(),
                     QAccessible::Notification);
        }
        QTest::keyClicks(form.ed1, QStringLiteral("1000"));
        const auto shown = [&notices] {
            QList<QWidget *> visible;
            for (QWidget *notice : notices)
                if (notice->isVisible())
                    visible.append(notice);
            return visible;
        };
        QVERIFY(shown().isEmpty());
        QTRY_COMPARE(shown().size(), 1);
        const QString result =
            form.ed2->text() + QLatin1Char(' ') + GetCurrencyDescription(GetCurrencyIndex(u"USD"));
        QCOMPARE(result,
                 QStringLiteral("2,000.00 ") + GetCurrencyDescription(GetCurrencyIndex(u"USD")));
        QVERIFY(!GetCurrencyDescription(GetCurrencyIndex(u"USD")).isEmpty());
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(shown()[0]);
        QCOMPARE(notice->text(QAccessible::Name), result);
        QVERIFY(shown()[0]->size().isEmpty());
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // A currency chosen at a UN rate is heard with the update label's note,
    // in the notification that follows the choice, once: also when the
    // result stays the same (0.00), and not again with the next result.
    void worldNoteHeardWithResult_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("a new result") << QStringLiteral("1000");
        QTest::newRow("the result unchanged") << QStringLiteral("0");
    }
    void worldNoteHeardWithResult()
    {
        QFETCH(QString, amount);
        TProgramFolder folder;
        folder.WriteStarterTables();
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.ed1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.ed1->hasFocus());
        QTest::keyClicks(form.ed1, amount);
        const QList<QWidget *> notices =
            form.findChildren<QWidget *>(QStringLiteral("ResultNotice"));
        const auto heard = [&notices] {
            for (QWidget *notice : notices)
                if (notice->isVisible())
                    return QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name);
            return QString();
        };
        QTRY_VERIFY(!heard().isEmpty());
        QVERIFY(!heard().contains(QStringLiteral("UN")));
        for (QWidget *notice : notices)
            notice->hide();

        form.cur1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.cur1->hasFocus());
        int ars = -1;
        for (int i = 0; i < form.cur1->count(); ++i)
            if (form.cur1->EntryCode(i) == QLatin1String("ARS"))
                ars = i;
        QVERIFY(ars >= 0);
        form.cur1->setCurrentIndex(ars); // as the user's choice: changed() follows
        QVERIFY(form.lab_update->text().contains(QStringLiteral(" · ARS: ")));
        const QString note = form.lab_update->text().section(QStringLiteral(" · "), 1);
        QTRY_VERIFY(!heard().isEmpty());
        QCOMPARE(heard(), form.ed2->text() + QLatin1Char(' ')
                              + GetCurrencyDescription(
                                  GetCurrencyIndex(form.cur2->EntryCode(form.cur2->Selection())))
                              + QStringLiteral(". ") + note);

        // The next result says the amount and the currency alone.
        for (QWidget *notice : notices)
            notice->hide();
        form.ed1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.ed1->hasFocus());
        QTest::keyClicks(form.ed1, QStringLiteral("5000"));
        QTRY_VERIFY(!heard().isEmpty());
        QVERIFY2(!heard().contains(note), qPrintable(heard()));
        QCOMPARE(dialogs.Shown.size(), 0);
    }
};

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
