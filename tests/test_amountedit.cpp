#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TSpinButton.h"
#include "core/U_AmountText.h"

#include "controls/U_Fonts.h"
#include <cmath>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

// One amount field in a window of its own, beside a plain line edit to move
// the focus to.
class TFieldWindow : public QWidget
{
public:
    // Places the field at a fixed size with a fixed font, because the tests depend on both: the
    // button's geometry and the amounts that fit follow from 100 by 26 pixels and a 16 pixel font.
    explicit TFieldWindow(const TFormatSettings &settings) : Settings(settings)
    {
        setGeometry(100, 100, 240, 120);
        Field = new TAmountEdit(this);
        Field->setGeometry(20, 20, 100, 26);
        Field->setFont(PixelFont(QStringLiteral("Arial"), 16));
        Field->SetFormatSettings(Settings);
        // Counts the beeps instead of sounding them, so a test can tell a refused key from one
        // that merely changed nothing.
        Field->SetBeep([this] { ++Beeps; });
        Other = new QLineEdit(this);
        Other->setGeometry(20, 60, 100, 26);
    }

    TFormatSettings Settings;
    TAmountEdit *Field = nullptr;
    QLineEdit *Other = nullptr;
    int Beeps = 0;
};

// Ends a held press in one of the ways a user can; the handle it returns puts
// things back when it goes.
using TEndPress = std::function<std::shared_ptr<void>(TFieldWindow &)>;

class TestAmountEdit : public QObject
{
    Q_OBJECT

private:
    // Null until ShowAt or settingTheValue creates it; Field() must not be called before that.
    std::unique_ptr<TFieldWindow> FWindow;
    // Declared after FWindow, so it is destroyed before the field it listens to.
    std::unique_ptr<QSignalSpy> FChanged;

    TAmountEdit *Field() const { return FWindow->Field; }

    // Shows the window with the field at the value, entered by keyboard (its
    // whole text selected), and starts counting change events.
    void ShowAt(double value, const TFormatSettings &settings = TFormatSettings())
    {
        // Each call replaces the window, so no undo history, font or value carries over.
        FWindow = std::make_unique<TFieldWindow>(settings);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        Field()->SetValue(value);
        // The focus goes to the other field and comes back by Tab, so the field sees a real
        // keyboard entry, which selects its text. Without the detour it might already have the
        // focus, and nothing would be selected.
        FWindow->Other->setFocus(Qt::OtherFocusReason);
        Field()->setFocus(Qt::TabFocusReason);
        QVERIFY(Field()->hasFocus());
        // Created last: the changes raised by SetValue and by the focus moves above are not
        // counted.
        FChanged = std::make_unique<QSignalSpy>(Field(), &TAmountEdit::changed);
    }

    // Brings the field to the text: typed into it (the field has the focus,
    // the caret stands at the end), or converted into it while the user is
    // in the other field.
    void Enter(const QString &text, bool typed, const TFormatSettings &settings, int width = 100)
    {
        ShowAt(1, settings);
        Field()->resize(width, Field()->height());
        if (typed) {
            QString keys = text;
            keys.remove(settings.ThousandSeparator);
            QTest::keyClicks(Field(), keys);
        } else {
            FWindow->Other->setFocus(Qt::TabFocusReason);
            Field()->SetValue(ReadAmount(text, settings));
        }
        QCOMPARE(Field()->text(), text);
        QCOMPARE(Field()->hasFocus(), typed);
    }

    // The columns, in device-independent pixels, of the leftmost and the
    // rightmost dark pixel that the field draws in its text area.
    static std::pair<qreal, qreal> Ink(TAmountEdit &field)
    {
        // The grabbed image is in device pixels while TextArea() is in device-independent ones, so
        // the scale is applied going in and taken out again in the result.
        const QImage image = field.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QRect area = field.TextArea();
        // Starting values for an empty search: if no dark pixel is found, the result is the
        // image's full width on the left and 0 on the right, which the caller's checks reject.
        int left = image.width(), right = -1;
        // QRect's bottom and right are inclusive, hence the + 1 before scaling: at scale 2 a last
        // row of 23 covers device rows 46 and 47, and the loop stops before 48.
        for (int y = qRound(area.top() * scale); y < qRound((area.bottom() + 1) * scale); ++y)
            for (int x = qRound(area.left() * scale); x < qRound((area.right() + 1) * scale); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        // One is added to the last column to get its outer edge. At scale 2, dark columns 10 to 49
        // give 5.0 and 25.0.
        return {left / scale, (right + 1) / scale};
    }

    // A field too narrow for long amounts at any of its sizes, so that they
    // are cut and marked.
    static constexpr int NarrowWidth = 70;

    // The button is 22 pixels square and divided from its lower left to its upper right corner. A
    // point whose coordinates add up to 22 or less steps up, a larger sum steps down.
    static QPoint UpPoint() { return {10, 12}; }   // 10 + 12 = 22: on the diagonal
    static QPoint DownPoint() { return {11, 12}; } // 11 + 12 = 23: just below it

    void SendMove(QWidget *widget, QPoint position)
    {
        // A move is caused by no button, hence NoButton first; LeftButton after it says which one
        // is held meanwhile. Sent directly, the event has been handled when sendEvent returns.
        QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

private slots:
    // QtTest calls this after each test function and after each data row, also when one has
    // failed.
    void cleanup()
    {
        FChanged.reset();
        FWindow.reset();
    }

    // The counts follow the value, not the keys: a key that leaves the value as it was raises no
    // change, and a refused key beeps.
    void typing_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("beeps");

        // The "1" replaces the selected text but the value stays 1, so there is no change; 10 and
        // 100 are the two changes.
        QTest::newRow("100 over the selected 1.00") << 1.0 << "100"
                                                    << "100.00" << 3 << 2 << 0;
        // 1 is no change; 12, 123 and 1234 are three. The caret stays behind the typed 4, at 5
        // instead of 4 because of the inserted comma.
        QTest::newRow("1234 gets its group separator") << 1.0 << "1234"
                                                       << "1,234.00" << 5 << 3 << 0;
        // The 0 is the first change, the separator changes no value, and the 5 is the second
        // change. The caret stands after "0.5", before the zero that was filled in.
        QTest::newRow("0, separator, 5") << 1.0 << "0.5"
                                         << "0.50" << 3 << 2 << 0;
        // 1.20, 1.25 and 1.26 are the three changes; the last comes from 1.259 being rounded to
        // two decimals.
        QTest::newRow("third decimal rounds") << 1.0 << "1.259"
                                              << "1.26" << 4 << 3 << 0;
        QTest::newRow("minus turns the field to 0") << 5.0 << "-"
                                                    << "0.00" << 0 << 1 << 0;
        // The comma is refused with a beep and typing goes on, so 1 and 2 end up side by side as
        // 12.
        QTest::newRow("thousands separator cannot be typed") << 1.0 << "1,2"
                                                             << "12.00" << 2 << 1 << 1;
        // Two beeps, for the letter and for the blank. The refused keys leave the selection alone,
        // so the 7 still replaces the old text.
        QTest::newRow("letters and blanks are rejected") << 1.0 << "a 7"
                                                         << "7.00" << 1 << 1 << 2;
        // The "e" is accepted without a beep, but it lands between the 5 and the decimals, where
        // the text no longer reads as a number. The changes are 5 and then 0.
        QTest::newRow("an exponent before the decimals reads as 0") << 1.0 << "5e"
                                                                    << "0.00" << 1 << 2 << 0;
        // The whole text is selected here, yet the "e" is refused although it would replace the
        // exponent already there. Text and caret stay as they were.
        QTest::newRow("second exponent is rejected") << 1.5e16 << "e"
                                                     << "1.5E16" << 6 << 0 << 1;
    }
    void typing()
    {
        QFETCH(double, start);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, changes);
        QFETCH(int, beeps);
        ShowAt(start);
        // The rows rely on this: the first accepted key replaces the whole starting text.
        QVERIFY(Field()->hasSelectedText());
        QTest::keyClicks(Field(), keys);
        QCOMPARE(Field()->text(), text);
        QCOMPARE(Field()->cursorPosition(), caret);
        QCOMPARE(FChanged->count(), changes);
        QCOMPARE(FWindow->Beeps, beeps);
    }

    // Text committed by an input method (dead keys, compose sequences, IMEs)
    // goes through the same key table as typed keys.
    void inputMethodText_data()
    {
        QTest::addColumn<int>("caretKey");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("beeps");

        // The caret key also drops the selection that ShowAt leaves, so committed text is inserted
        // instead of replacing the 5.00.
        QTest::newRow("dead acute and e at the end are rejected")
            << int(Qt::Key_End) << "" << QString::fromUtf8("\u00e9") << "5.00" << 0 << 1;
        QTest::newRow("a digit is inserted") << int(Qt::Key_Home) << ""
                                             << "7"
                                             << "75.00" << 1 << 0;
        // The 1 and the 2 go in before the 5 while the x costs one beep. The whole commit counts
        // as one edit, so there is one change and not two.
        QTest::newRow("a letter among digits is rejected alone") << int(Qt::Key_Home) << ""
                                                                 << "1x2"
                                                                 << "125.00" << 1 << 1;
        // From the start of 5.00 the separator moves the caret behind the existing one instead of
        // adding another. The 7 then gives 5.700, which is written back as 5.70.
        QTest::newRow("the decimal separator jumps behind it") << int(Qt::Key_Home) << ""
                                                               << ".7"
                                                               << "5.70" << 1 << 0;
        // The event carries preedit text and an empty commit string, so nothing has been entered
        // yet.
        QTest::newRow("text being composed changes nothing")
            << int(Qt::Key_End) << QString::fromUtf8("\u00b4") << ""
            << "5.00" << 0 << 0;
    }
    void inputMethodText()
    {
        QFETCH(int, caretKey);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(QString, text);
        QFETCH(int, changes);
        QFETCH(int, beeps);
        ShowAt(5);
        QTest::keyClick(Field(), Qt::Key(caretKey));
        // The preedit goes into the constructor and the commit string is set afterwards, which
        // allows either to be empty.
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(Field(), &event);
        QCOMPARE(Field()->text(), text);
        QCOMPARE(FChanged->count(), changes);
        QCOMPARE(FWindow->Beeps, beeps);
    }

    void commaDecimalAndDotThousands()
    {
        TFormatSettings german;
        // Both characters are swapped against the default settings, so a separator fixed in the
        // code rather than taken from the settings would fail here.
        german.DecimalSeparator = u',';
        german.ThousandSeparator = u'.';
        ShowAt(1, german);
        QCOMPARE(Field()->text(), QStringLiteral("1,00"));
        QTest::keyClicks(Field(), QStringLiteral("1234,5."));
        QCOMPARE(Field()->text(), QStringLiteral("1.234,50"));
        QCOMPARE(FWindow->Beeps, 1); // the "." is the grouping character here
        // Value() is a long double; the casts in these tests give QCOMPARE the same type on both
        // sides.
        QCOMPARE(double(Field()->Value()), 1234.5);
    }

    void changesOfTheTextAloneRaiseNothing()
    {
        ShowAt(1.25);
        QTest::keyClick(Field(), Qt::Key_Home);
        // "+1.25" has the same value, so the plus sign disappears when the text is rewritten, the
        // caret returns to 0 and no change is raised.
        QTest::keyClick(Field(), '+');
        QCOMPARE(Field()->text(), QStringLiteral("1.25"));
        QCOMPARE(Field()->cursorPosition(), 0);
        QTest::keyClick(Field(), Qt::Key_End);
        QTest::keyClick(Field(), '4'); // a third decimal that rounds away
        QCOMPARE(Field()->text(), QStringLiteral("1.25"));
        QCOMPARE(Field()->cursorPosition(), 4);
        QCOMPARE(FChanged->count(), 0);
    }

    void deletingEverything_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("changes");
        // A change is raised when the value drops from 12.50 to 0; starting from 0 the emptied
        // text just becomes 0.00 again.
        QTest::newRow("from a value") << 12.5 << 1;
        QTest::newRow("from 0") << 0.0 << 0;
    }
    void deletingEverything()
    {
        QFETCH(double, start);
        QFETCH(int, changes);
        ShowAt(start);
        // Drops the selection made on entry, so that Ctrl+A has to select the text itself.
        QTest::keyClick(Field(), Qt::Key_End);
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_Delete);
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));
        QCOMPARE(FChanged->count(), changes);
    }

    void backspaceKeepsTheCaretAmongTheDigits()
    {
        ShowAt(1234);
        QTest::keyClick(Field(), Qt::Key_Home);
        QTest::keyClick(Field(), Qt::Key_Right);
        QTest::keyClick(Field(), Qt::Key_Right); // 1,|234.00
        // Deletes the comma alone. The value is still 1234, so the text is regrouped without a
        // change, and the caret lands behind the 1, where the next Backspace removes a digit.
        QTest::keyClick(Field(), Qt::Key_Backspace);
        QCOMPARE(Field()->text(), QStringLiteral("1,234.00")); // the separator comes back
        QCOMPARE(Field()->cursorPosition(), 1);
        QTest::keyClick(Field(), Qt::Key_Backspace); // |234.00
        QCOMPARE(Field()->text(), QStringLiteral("234.00"));
        QCOMPARE(Field()->cursorPosition(), 0);
        QCOMPARE(FChanged->count(), 1);
    }

    void clipboard()
    {
        ShowAt(1);
        // Pasted text may contain thousands separators, although the same character is refused as
        // a key.
        QApplication::clipboard()->setText(QStringLiteral("12,345.6"));
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), QStringLiteral("12,345.60"));
        // Behind the eight pasted characters, before the zero that was added.
        QCOMPARE(Field()->cursorPosition(), 8);
        QCOMPARE(FChanged->count(), 1);

        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_X, Qt::ControlModifier);
        // Cutting hands over the formatted text, which the field can read again when it is pasted.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12,345.60"));
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));
        QCOMPARE(FChanged->count(), 2);

        // Text without an amount in it: the field stays at 0.00 and raises no further change.
        QApplication::clipboard()->setText(QStringLiteral("a lot"));
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));
        QCOMPARE(FChanged->count(), 2);
    }

    // An amount copied with its currency keeps its number; a text that
    // holds none leaves the field as it was.
    void pastesTheNumberOfAnAmount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::newRow("dollar sign") << "en_US"
                                     << "$1,234.56"
                                     << "1,234.56";
        QTest::newRow("euro sign and a blank") << "en_US" << QStringLiteral("€ 99.90") << "99.90";
        QTest::newRow("code after") << "en_US"
                                    << "1,234.56 USD"
                                    << "1,234.56";
        QTest::newRow("code before, no-break space")
            << "en_US" << QStringLiteral("EUR\u00a01,000") << "1,000.00";
        QTest::newRow("blanks round, tab") << "en_US"
                                           << " \t42.5 \n"
                                           << "42.50";
        QTest::newRow("narrow no-break spaces as groups")
            << "en_US" << QStringLiteral("1\u202f234\u202f567.00") << "1,234,567.00";
        QTest::newRow("German with euro after")
            << "de_DE" << QStringLiteral("1.234,56 €") << "1.234,56";
        QTest::newRow("German with no-break space and code")
            << "de_DE" << QStringLiteral("99,90\u00a0EUR") << "99,90";
        QTest::newRow("exponent kept") << "en_US"
                                       << "1E3"
                                       << "1,000.00";
        // The convention the pasted text shows, whatever the field's.
        QTest::newRow("German amount, English field")
            << "en_US" << QStringLiteral("1.234,56 €") << "1,234.56";
        QTest::newRow("blank groups, English field") << "en_US"
                                                     << "1 234,56"
                                                     << "1,234.56";
        QTest::newRow("decimal comma, English field") << "en_US"
                                                      << "12,5"
                                                      << "12.50";
        QTest::newRow("Arabic-Indic digits")
            << "en_US" << QStringLiteral("\u0663\u0664\u0665") << "345.00";
        QTest::newRow("thin space groups")
            << "en_US" << QStringLiteral("1\u2009234.5") << "1,234.50";
        QTest::newRow("Swiss amount with code") << "en_US"
                                                << "CHF 1'234.50"
                                                << "1,234.50";
        QTest::newRow("English amount, German field") << "de_DE"
                                                      << "$1,234.56"
                                                      << "1.234,56";
        QTest::newRow("point decimal after a comma group, German field") << "de_DE"
                                                                         << "1,234.5"
                                                                         << "1.234,50";
        QTest::newRow("decimal point, German field") << "de_DE"
                                                     << "12.5"
                                                     << "12,50";
        QTest::newRow("ambiguous: the field's grouping") << "en_US"
                                                         << "1,234"
                                                         << "1,234.00";
        QTest::newRow("ambiguous in a German field") << "de_DE"
                                                     << "1.234"
                                                     << "1.234,00";
        QTest::newRow("500 digits: as it was") << "en_US" << QString(500, u'9') << "1.00";
        QTest::newRow("no number: as it was") << "en_US"
                                              << "a lot"
                                              << "1.00";
        QTest::newRow("a sign alone: as it was") << "en_US" << QStringLiteral("€") << "1.00";
        QTest::newRow("empty: as it was") << "en_US"
                                          << ""
                                          << "1.00";
    }
    void pastesTheNumberOfAnAmount()
    {
        QFETCH(QString, locale);
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        const TFormatSettings settings = TFormatSettings::FromLocale(QLocale(locale));
        ShowAt(1, settings);
        const QString before = Field()->text();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), text);
        const bool kept = Field()->text() == before;
        QCOMPARE(FChanged->count(), kept ? 0 : 1);
        QCOMPARE(FWindow->Beeps, PastedAmount(pasted, settings).isEmpty() ? 1 : 0);
    }

    void pastesTextOfAnyLength()
    {
        // Longer than the line edit's default cut at 32,767 characters, which
        // would leave only the zeros.
        ShowAt(1);
        // The 5 is character 40,001, so any cut at the default length would lose the one digit
        // that matters.
        QApplication::clipboard()->setText(QString(40000, u'0') + QStringLiteral("5"));
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), QStringLiteral("5.00"));
        QCOMPARE(FChanged->count(), 1);
    }

    // A paste that would make the field's number too large to convert is
    // refused whole, even when the pasted number alone fits.
    void pasteThatOverflowsTheFieldKeepsIt()
    {
        ShowAt(1);
        QApplication::clipboard()->setText(QString(300, u'9'));
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        const QString before = Field()->text();
        QCOMPARE(FChanged->count(), 1);
        QCOMPARE(FWindow->Beeps, 0);
        Field()->setCursorPosition(1); // behind the first digit
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), before);
        QCOMPARE(FChanged->count(), 1);
        QCOMPARE(FWindow->Beeps, 1);
    }

    void undoRestoresTheUsersEdits()
    {
        ShowAt(1);
        QTest::keyClicks(Field(), QStringLiteral("25"));
        QCOMPARE(Field()->text(), QStringLiteral("25.00"));
        QCOMPARE(FChanged->count(), 2);

        // The platform's own key combinations, looked up by Qt rather than spelled out here.
        const QKeySequence undo(QKeySequence::Undo);
        const QKeySequence redo(QKeySequence::Redo);
        // Each typed digit is one step: 25 goes back to 2 and then to the 1 from before the
        // typing. Both steps raise a change, which brings the count from 2 to 4.
        QTest::keySequence(Field(), undo);
        QCOMPARE(Field()->text(), QStringLiteral("2.00"));
        QTest::keySequence(Field(), undo);
        QCOMPARE(Field()->text(), QStringLiteral("1.00"));
        QCOMPARE(FChanged->count(), 4);
        QTest::keySequence(Field(), undo); // nothing older
        QCOMPARE(Field()->text(), QStringLiteral("1.00"));
        QCOMPARE(FChanged->count(), 4);

        // Redo follows the same history forward, from 1 to 2, and counts as a change too.
        QTest::keySequence(Field(), redo);
        QCOMPARE(Field()->text(), QStringLiteral("2.00"));
        QCOMPARE(FChanged->count(), 5);

        // A paste is undone as a whole, back to the canonical text before it.
        QApplication::clipboard()->setText(QStringLiteral("7"));
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Field()->text(), QStringLiteral("7.00"));
        // One undo has to restore 2.00, with no stop at the emptied or unformatted text in
        // between.
        QTest::keySequence(Field(), undo);
        QCOMPARE(Field()->text(), QStringLiteral("2.00"));
    }

    void contextMenuGoesThroughTheFieldsHistory()
    {
        ShowAt(1);
        QTest::keyClicks(Field(), QStringLiteral("3"));
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);

        // The standard menu's actions, found by their (untranslated) texts.
        const auto menuAction = [this](const QString &text) -> QAction * {
            // A menu request as the keyboard sends it. The menu opens without blocking, so it can
            // be picked up as the active popup right after sendEvent.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    Field()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(Field(), &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return nullptr;
            // Compared by beginning, because Qt appends the shortcut to an action's text after a
            // tab.
            for (QAction *action : menu->actions())
                if (action->text().startsWith(text))
                    return action;
            return nullptr;
        };
        QAction *clear = menuAction(QStringLiteral("Delete"));
        QVERIFY(clear);
        clear->trigger();
        // Triggering an action from code does not close the menu. Left open, it would still be the
        // active popup when the next one is looked up.
        QApplication::activePopupWidget()->close();
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));

        QAction *undo = menuAction(QStringLiteral("&Undo"));
        QVERIFY(undo);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QApplication::activePopupWidget()->close();
        QCOMPARE(Field()->text(), QStringLiteral("3.00"));
        // Typing the 3, deleting it and undoing the deletion make the three changes.
        QCOMPARE(FChanged->count(), 3);
    }

    void stepping_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("changes");
        QTest::newRow("up") << 1.0 << int(Qt::Key_Up) << "2.00" << 1;
        // 0.50 minus 1 would be negative, so the value stops at 0; that is still a change. The
        // next row starts at 0, where the same limit leaves nothing to report.
        QTest::newRow("down from 0.50") << 0.5 << int(Qt::Key_Down) << "0.00" << 1;
        QTest::newRow("down from 0.00 changes nothing") << 0.0 << int(Qt::Key_Down) << "0.00" << 0;
        QTest::newRow("up past a group") << 999.0 << int(Qt::Key_Up) << "1,000.00" << 1;
        // Adding 1 to 1.5e16 affects the 17th digit, beyond the 15 that the text keeps, so the
        // text stays the same and no change is raised.
        QTest::newRow("a step lost in 15 digits changes nothing")
            << 1.5e16 << int(Qt::Key_Up) << "1.5E16" << 0;
    }
    void stepping()
    {
        QFETCH(double, start);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, changes);
        ShowAt(start);
        QTest::keyClick(Field(), Qt::Key(key));
        QCOMPARE(Field()->text(), text);
        QCOMPARE(FChanged->count(), changes);
    }

    void keyAutoRepeatSteps()
    {
        ShowAt(1);
        for (int i = 0; i < 3; ++i) {
            // The first event is a fresh press and the next two are marked as auto-repeat. Each
            // must step, taking 1 to 4.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(Field(), &press);
        }
        QCOMPARE(Field()->text(), QStringLiteral("4.00"));
        QCOMPARE(FChanged->count(), 3);
    }

    // The sign of the delta decides, not its size: 1 and 120 both step up once, and -360 steps
    // down once. An event without a delta must not be taken for a step down.
    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("changes");
        QTest::newRow("one notch up") << 120 << "6.00" << 1;
        QTest::newRow("a small positive delta is a whole step") << 1 << "6.00" << 1;
        QTest::newRow("three notches down are one step") << -360 << "4.00" << 1;
        // Touchpads send these as a scroll begins and ends.
        QTest::newRow("no delta at all is no step") << 0 << "5.00" << 0;
    }
    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(QString, text);
        QFETCH(int, changes);
        ShowAt(5);
        const QPointF at(30, 13);
        // The delta is passed as the angle, with no pixel delta, as an ordinary mouse wheel
        // reports it.
        QWheelEvent event(at, Field()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Field(), &event);
        QCOMPARE(Field()->text(), text);
        QCOMPARE(FChanged->count(), changes);
    }

    void wheelWithoutFocusDoesNothing()
    {
        ShowAt(5);
        FWindow->Other->setFocus(Qt::TabFocusReason);
        const QPointF at(30, 13);
        QWheelEvent event(at, Field()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the field, so it is the field itself that has to ignore the wheel while
        // the focus is elsewhere.
        QApplication::sendEvent(Field(), &event);
        QCOMPARE(Field()->text(), QStringLiteral("5.00"));
    }

    void spinButtonFillsTheInnerHeight()
    {
        ShowAt(1);
        const TSpinButton *button = Field()->SpinButton();
        // The field is 100 by 26 with a margin of 2 on each side: 26 - 4 gives the button's height
        // of 22, it is as wide as it is high, and 100 - 2 - 22 puts its left edge at 76.
        QCOMPARE(button->geometry(), QRect(76, 2, 22, 22));
        QVERIFY(button->isVisible());
    }

    void spinButtonHalves_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper-left corner") << QPoint(0, 0) << "6.00";
        QTest::newRow("on the diagonal") << UpPoint() << "6.00";
        QTest::newRow("just below the diagonal") << DownPoint() << "4.00";
        // This corner and the next add up to 21 and so belong to the upper half; of the four
        // corners, the lower right one alone steps down.
        QTest::newRow("lower-left corner") << QPoint(0, 21) << "6.00";
        QTest::newRow("upper-right corner") << QPoint(21, 0) << "6.00";
        QTest::newRow("lower-right corner") << QPoint(21, 21) << "4.00";
        QTest::newRow("above the centre") << QPoint(11, 10) << "6.00";
        QTest::newRow("below the centre") << QPoint(12, 11) << "4.00";
    }
    void spinButtonHalves()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, text);
        ShowAt(5);
        QTest::mouseClick(Field()->SpinButton(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(Field()->text(), text);
        QCOMPARE(FChanged->count(), 1);
    }

    void spinButtonFocusesTheFieldFirst()
    {
        ShowAt(5);
        FWindow->Other->setFocus(Qt::TabFocusReason);
        QStringList order;
        connect(Field(), &TAmountEdit::engaged, this, [&] { order << "engaged"; });
        connect(Field(), &TAmountEdit::changed, this, [&] { order << "changed"; });
        QTest::mouseClick(Field()->SpinButton(), Qt::LeftButton, Qt::NoModifier, UpPoint());
        QVERIFY(Field()->hasFocus());
        QVERIFY(!Field()->hasSelectedText());
        QCOMPARE(order, QStringList({"engaged", "changed"}));
    }

    void spinButtonRepeatsWhileHeldOnItsHalf()
    {
        ShowAt(0);
        TSpinButton *button = Field()->SpinButton();
        TSpinButtonProbe::SetRepeatIntervals(*button, 20, 5);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        QTRY_VERIFY_WITH_TIMEOUT(Field()->Value() >= 5, 5000);

        // Off the half where the press began the repetition pauses...
        SendMove(button, DownPoint());
        const long double paused = Field()->Value();
        QTest::qWait(60);
        QCOMPARE(double(Field()->Value()), double(paused));

        // ...and coming back resumes it.
        SendMove(button, UpPoint());
        QTRY_VERIFY_WITH_TIMEOUT(Field()->Value() >= paused + 3, 5000);

        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        const long double released = Field()->Value();
        QTest::qWait(60);
        QCOMPARE(double(Field()->Value()), double(released));
    }

    void spinButtonWaitsBeforeRepeating()
    {
        ShowAt(0);
        TSpinButton *button = Field()->SpinButton();
        TSpinButtonProbe::SetRepeatIntervals(*button, 60000, 1);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        QTest::qWait(50);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        QCOMPARE(Field()->text(), QStringLiteral("1.00"));
    }

    // However the press ends, the repetition ends with it; it never waits
    // for a release that went elsewhere. A new press then steps as usual.
    void spinButtonRepeatEndsWithThePress_data()
    {
        QTest::addColumn<TEndPress>("endPress");
        QTest::newRow("a right-click opens the context menu") << TEndPress([](TFieldWindow &w) {
            QTest::mousePress(w.Field->SpinButton(), Qt::RightButton, Qt::NoModifier, UpPoint());
            // The menu request that the window system sends with a right
            // press; the offscreen platform sends none while the left
            // button is down.
            const QPoint at = w.Field->SpinButton()->geometry().topLeft() + UpPoint();
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, w.Field->mapToGlobal(at));
            QApplication::sendEvent(w.Field, &request);
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                qWarning("the context menu did not open");
            QPointer<QWidget> menu = QApplication::activePopupWidget();
            return std::shared_ptr<void>(nullptr, [menu, &w](void *) {
                if (menu)
                    menu->close();
                QTest::mouseRelease(w.Field->SpinButton(), Qt::RightButton, Qt::NoModifier,
                                    UpPoint());
            });
        });
        QTest::newRow("a modal window opens") << TEndPress([](TFieldWindow &w) {
            auto dialog = std::make_shared<QDialog>(&w);
            dialog->setModal(true);
            dialog->show();
            return std::shared_ptr<void>(dialog);
        });
        QTest::newRow("the window loses activation") << TEndPress([](TFieldWindow &) {
            auto other = std::make_shared<QWidget>();
            other->setGeometry(400, 100, 100, 100);
            other->show();
            other->activateWindow();
            if (!QTest::qWaitForWindowActive(other.get()))
                qWarning("the other window did not become active");
            return std::shared_ptr<void>(other);
        });
        QTest::newRow("the field is hidden") << TEndPress([](TFieldWindow &w) {
            w.Field->hide();
            return std::shared_ptr<void>(nullptr, [&w](void *) { w.Field->show(); });
        });
        QTest::newRow("the field is disabled") << TEndPress([](TFieldWindow &w) {
            w.Field->setEnabled(false);
            return std::shared_ptr<void>(nullptr, [&w](void *) { w.Field->setEnabled(true); });
        });
    }
    void spinButtonRepeatEndsWithThePress()
    {
        QFETCH(TEndPress, endPress);
        ShowAt(0);
        TSpinButton *button = Field()->SpinButton();
        TSpinButtonProbe::SetRepeatIntervals(*button, 20, 5);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        QTRY_VERIFY_WITH_TIMEOUT(Field()->Value() >= 2, 5000);

        std::shared_ptr<void> undo = endPress(*FWindow);
        QVERIFY(!TSpinButtonProbe::IsHeld(*button));
        const long double ended = Field()->Value();
        QTest::qWait(60);
        QCOMPARE(double(Field()->Value()), double(ended));
        undo.reset();
        // The release that never came; then a fresh click is one step.
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, UpPoint());
        QCOMPARE(double(Field()->Value()), double(ended + 1));
    }

    void focus()
    {
        ShowAt(1234.5);
        QCOMPARE(Field()->selectedText(), QStringLiteral("1,234.50"));
        FWindow->Other->setFocus(Qt::TabFocusReason);

        // Focus passing through by the keyboard is no choice of the field;
        // a press into it is.
        QSignalSpy engaged(Field(), &TAmountEdit::engaged);
        Field()->setFocus(Qt::TabFocusReason);
        FWindow->Other->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(engaged.count(), 0);
        QTest::mouseClick(Field(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 13));
        QCOMPARE(engaged.count(), 1);
        QVERIFY(!Field()->hasSelectedText());
        QCOMPARE(Field()->cursorPosition(), 0);

        // Leaving clamps the value and writes it back.
        Field()->QLineEdit::setText(QStringLiteral("-7"));
        FWindow->Other->setFocus(Qt::TabFocusReason);
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));
        QCOMPARE(FChanged->count(), 1);
    }

    void enterAndEscapeLeaveTheText()
    {
        ShowAt(3);
        // Neither key belongs to an amount, but neither may beep: in a dialog they are meant for
        // its buttons.
        QTest::keyClick(Field(), Qt::Key_Return);
        QTest::keyClick(Field(), Qt::Key_Escape);
        QCOMPARE(Field()->text(), QStringLiteral("3.00"));
        QCOMPARE(FWindow->Beeps, 0);
        QCOMPARE(FChanged->count(), 0);
    }

    // The German form of an English amount: "." and "," swapped.
    static QString German(QString text)
    {
        return text.replace(QLatin1Char(','), QLatin1Char('_'))
            .replace(QLatin1Char('.'), QLatin1Char(','))
            .replace(QLatin1Char('_'), QLatin1Char('.'));
    }

    // Every amount the field can show shows whole: the font shrinks and then
    // narrows until the text fits the text area, in the field typed into and
    // in the one converted into, drawn so (its ink runs from the area's left
    // edge for the text's width), and never below a readable size: 10 px at
    // 70 % width for amounts below 10^13 (1,000 euros in rials), a pixel less
    // for the largest amounts and the exponent forms.
    void longAmountsShowWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("floor");
        const struct
        {
            const char *Amount;
            int Floor;
            bool Typed;
        } amounts[] = {
            {"185,310.00", 10, true},
            {"18,531,000.00", 10, true},
            {"99,999,999.99", 10, true},
            {"2,162,459,237.64", 10, true},
            {"999,999,999,999.99", 10, true},
            {"9,999,999,999,999.99", 10, true},
            {"99,999,999,999,999.90", 9, true},
            {"999,999,999,999,999.00", 9, true},
            {"1E15", 9, false},
            {"1.23456789012345E20", 9, false},
            {"1.23456789012345E300", 9, false},
        };
        for (const char *locale : {"en_US", "de_DE"}) {
            const bool german = QByteArray(locale) == "de_DE";
            for (const auto &amount : amounts) {
                QString text = QString::fromLatin1(amount.Amount);
                if (german)
                    text = German(text);
                for (const bool typed : {true, false})
                    if (amount.Typed || !typed)
                        QTest::addRow("%s %s %s", locale, amount.Amount,
                                      typed ? "typed" : "converted")
                            << locale << text << typed << amount.Floor;
            }
        }
    }
    void longAmountsShowWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(int, floor);
        const TFormatSettings settings = TFormatSettings::FromLocale(QLocale(locale));
        Enter(text, typed, settings);

        const QRect area = Field()->TextArea();
        const qreal width = QFontMetricsF(Field()->font(), Field()).horizontalAdvance(text);
        // The line edit scrolls unless the text and the caret's pixel fit.
        QVERIFY2(qRound(width) + 1 <= area.width(),
                 qPrintable(QStringLiteral("%1 px of text in %2 px").arg(width).arg(area.width())));
        QVERIFY(QFontInfo(Field()->font()).pixelSize() >= floor);
        const int stretch = Field()->font().stretch();
        QVERIFY2(stretch == QFont::AnyStretch || stretch >= 70,
                 qPrintable(QString::number(stretch)));
        QVERIFY(!Field()->StartHidden());
        QVERIFY(!Field()->EndHidden());
        const auto [left, right] = Ink(*Field());
        QVERIFY2(left <= area.left() + 2, qPrintable(QString::number(left)));
        // The last digit ends where the text does (a caret may stand behind it).
        QVERIFY2(qAbs(right - (area.left() + width)) <= 2.5,
                 qPrintable(
                     QStringLiteral("ink to %1, text to %2").arg(right).arg(area.left() + width)));
        if (typed) {
            const QRect caret = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY(caret.center().x() > area.left() && caret.center().x() <= area.right() + 1);
        }
        // Whatever is drawn, the whole amount is what the pointer and a
        // screen reader are told.
        QCOMPARE(Field()->toolTip(), text);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(Field());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value), text);
    }

    // Past the floor the field does not shrink further: it shows the start
    // of the amount unless the user is typing at its end, and it marks the
    // side that is cut.
    void amountsPastTheFloor_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("converted into: the leading digits show") << false;
        QTest::newRow("typed into: the caret shows") << true;
    }
    void amountsPastTheFloor()
    {
        QFETCH(bool, typed);
        const QString text = QStringLiteral("1,234,567,890,123.00");
        // A field too narrow for the amount at any of its sizes.
        Enter(text, typed, TFormatSettings(), NarrowWidth);
        // The line edit scrolls its text when it draws it.
        const QImage drawn = Field()->grab().toImage();
        const QRect area = Field()->TextArea();
        QVERIFY(QFontInfo(Field()->font()).pixelSize() >= 9);
        QCOMPARE(Field()->StartHidden(), typed);
        QCOMPARE(Field()->EndHidden(), !typed);
        if (typed) {
            const QRect caret = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY(caret.center().x() > area.left() && caret.center().x() <= area.right() + 1);
        }
        QCOMPARE(Field()->toolTip(), text);
    }

    // Whatever side is scrolled out of view is marked, the caret's side
    // too, and a mark covers whole characters: its inner edge is a character
    // boundary, so no digit shows cut in half.
    void marksCoverWholeCharacters_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("startHidden");
        QTest::addColumn<bool>("endHidden");
        QTest::newRow("caret at the end: the start marked") << -1 << true << false;
        QTest::newRow("caret at the start: the end marked") << 0 << false << true;
        QTest::newRow("caret before the decimals: both marked") << 16 << true << true;
    }
    void marksCoverWholeCharacters()
    {
        QFETCH(int, caret);
        QFETCH(bool, startHidden);
        QFETCH(bool, endHidden);
        const QString text = QStringLiteral("1,234,567,890,123.00");
        Enter(text, true, TFormatSettings(), NarrowWidth);
        if (caret >= 0) {
            Field()->setCursorPosition(0);
            Field()->setCursorPosition(caret);
        }
        Field()->repaint();
        QCOMPARE(Field()->StartHidden(), startHidden);
        QCOMPARE(Field()->EndHidden(), endHidden);
        const QList<QRect> marks = Field()->Marks();
        QCOMPARE(marks.size(), int(startHidden) + int(endHidden));
        const QFontMetricsF metrics(Field()->font(), Field());
        const qreal start = Field()->TextStartX();
        const auto atBoundary = [&](qreal x) {
            for (int i = 0; i <= text.size(); ++i)
                if (qAbs(start + metrics.horizontalAdvance(text.left(i)) - x) <= 1.0)
                    return true;
            return false;
        };
        const QRect area = Field()->TextArea();
        const QImage image = Field()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const int caretX = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() + 5;
        for (const QRect &mark : marks) {
            const bool left = mark.left() < area.left();
            const qreal inner = left ? mark.right() + 1 : mark.left();
            QVERIFY2(atBoundary(inner), qPrintable(QStringLiteral("mark edge at %1").arg(inner)));
            // No ink at the mark's inner edge, where a cut digit would stand
            // (unless the caret is drawn there).
            const int edge = left ? mark.right() : mark.left();
            if (qAbs(edge - caretX) <= 1)
                continue;
            const int column = qRound(edge * scale);
            for (int y = qRound(mark.top() * scale); y < qRound((mark.bottom() + 1) * scale); ++y)
                QVERIFY2(qGray(image.pixel(column, y)) >= 128,
                         qPrintable(QStringLiteral("ink at %1,%2").arg(column).arg(y)));
        }
    }

    // Where an amount is cut after all (a field narrower than the window's),
    // what stays in view never reads as a smaller number: a mark ends only
    // at a digit group's border, the decimals go first, and an exponent form
    // shows its exponent or nothing. The mark is drawn off the baseline,
    // where a decimal or thousands separator would stand, so that it never
    // passes for one.
    void marksNeverCutADigitGroup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("width");
        const struct
        {
            const char *Amount;
            bool Typed;
        } amounts[] = {
            {"9,999,999,999,999.99", true},   {"12,345,678,901,234.50", true},
            {"999,999,999,999,999.00", true}, {"123,456,789,012,345.00", false},
            {"1.23456789012345E20", false},   {"1.23456789012345E300", false},
        };
        for (const char *locale : {"en_US", "de_DE"})
            for (const auto &amount : amounts)
                for (const bool typed : {true, false})
                    for (const int width : {NarrowWidth, 60, 85})
                        if (amount.Typed || !typed) {
                            QString text = QString::fromLatin1(amount.Amount);
                            if (QByteArray(locale) == "de_DE")
                                text = German(text);
                            QTest::addRow("%s %s %s %d px", locale, amount.Amount,
                                          typed ? "typed" : "converted", width)
                                << locale << text << typed << width;
                        }
    }
    void marksNeverCutADigitGroup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(int, width);
        const TFormatSettings settings = TFormatSettings::FromLocale(QLocale(locale));
        Enter(text, typed, settings, width);
        Field()->repaint();
        const QList<QRect> marks = Field()->Marks();
        QCOMPARE(marks.isEmpty(), !Field()->StartHidden() && !Field()->EndHidden());
        // No font of the field's fits these amounts in so little room.
        if (width <= NarrowWidth)
            QVERIFY(!marks.isEmpty());
        if (marks.isEmpty())
            return;
        // The characters between the marks are the ones in view (a mark may
        // reach into a separator it covers by a pixel).
        const QRect area = Field()->TextArea();
        const QFontMetricsF textMetrics(Field()->font(), Field());
        const qreal start = Field()->TextStartX();
        const auto boundary = [&](int i) {
            return start + textMetrics.horizontalAdvance(text.left(i));
        };
        int visibleFrom = 0;
        int visibleTo = int(text.size());
        // The start's mark comes first; a mark over the end may reach the
        // field's left edge when nothing may stay in view.
        for (const QRect &mark : marks) {
            if (Field()->StartHidden() && mark == marks.first()) {
                visibleFrom = int(text.size());
                for (int i = int(text.size()); i >= 0; --i)
                    if (boundary(i) >= mark.right() + 1)
                        visibleFrom = i;
            } else {
                visibleTo = 0;
                for (int i = 0; i <= text.size(); ++i)
                    if (boundary(i) <= mark.left())
                        visibleTo = i;
            }
        }
        const bool exponent = text.contains(QLatin1Char('E'));
        const QChar thousands = settings.ThousandSeparator;
        const QChar decimal = settings.DecimalSeparator;
        const QString shown =
            visibleFrom < visibleTo ? text.mid(visibleFrom, visibleTo - visibleFrom) : QString();
        const QString why = QStringLiteral("\"%1\" in view").arg(shown);
        if (visibleFrom > 0 && visibleFrom < text.size())
            QVERIFY2(text.at(visibleFrom - 1) == thousands || text.at(visibleFrom) == decimal
                         || text.at(visibleFrom) == QLatin1Char('E'),
                     qPrintable(why));
        // An exponent form may lose its last decimals, never its exponent,
        // which the mark over the end shows.
        const int exponentAt = int(text.indexOf(QLatin1Char('E')));
        const QString exponentPart = exponent ? text.mid(exponentAt) : QString();
        if (visibleTo < text.size() && visibleTo > visibleFrom) {
            if (exponent)
                QVERIFY2(visibleTo >= text.indexOf(decimal) && visibleTo <= exponentAt,
                         qPrintable(why));
            else
                QVERIFY2(text.at(visibleTo) == thousands || text.at(visibleTo) == decimal,
                         qPrintable(why));
        }
        // No ink of a mark on the baseline and below it.
        const QFontMetricsF metrics(Field()->font(), Field());
        const qreal baseline =
            area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        const QImage image = Field()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const int caretX = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() + 5;
        const int exponentWidth = qCeil(textMetrics.horizontalAdvance(exponentPart));
        for (const QRect &mark : marks) {
            const bool end = Field()->EndHidden() && mark == marks.last();
            const int dotsEnd = end ? mark.right() + 1 - exponentWidth : mark.right() + 1;
            for (int y = qFloor((baseline - 1) * scale); y < qRound((mark.bottom() + 1) * scale);
                 ++y)
                for (int x = qRound(mark.left() * scale); x < qRound(dotsEnd * scale); ++x)
                    if (qAbs(x / scale - caretX) > 1)
                        QVERIFY2(qGray(image.pixel(x, y)) >= 128,
                                 qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            if (!end || exponentPart.isEmpty())
                continue;
            // The exponent's digits stand on the baseline behind the dots.
            int ink = 0;
            for (int x = qRound(dotsEnd * scale); x < qRound((mark.right() + 1) * scale); ++x)
                ink += qGray(image.pixel(x, qFloor((baseline - 1) * scale))) < 128;
            QVERIFY2(ink >= exponentPart.size(), qPrintable(QString::number(ink)));
        }
    }

    // The font shrinks and narrows in a few steps as an amount grows, not
    // with each digit: one font for each band of lengths, and no amount below
    // 10^13 smaller than 10 px.
    void fontShrinksInBands()
    {
        ShowAt(1);
        QList<QFont> fonts;
        for (int digits = 1; digits <= 15; ++digits) {
            Field()->SetValue(std::pow(10.0L, digits - 1) * 9.99L);
            fonts.append(Field()->font());
            if (digits <= 13)
                QVERIFY2(QFontInfo(fonts.last()).pixelSize() >= 10, qPrintable(Field()->text()));
        }
        // Narrower for each larger amount: a smaller size, or the same size
        // at a narrower width.
        const auto width = [](const QFont &font) {
            const int stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
            return QFontInfo(font).pixelSize() * stretch;
        };
        int changes = 0;
        for (int i = 1; i < fonts.size(); ++i) {
            QVERIFY2(width(fonts[i]) <= width(fonts[i - 1]), qPrintable(QString::number(i)));
            changes += fonts[i] != fonts[i - 1];
        }
        QVERIFY2(changes <= 6, qPrintable(QStringLiteral("%1 fonts").arg(changes + 1)));
        QVERIFY(QFontInfo(fonts.last()).pixelSize() >= 9);
    }

    // The font comes back when the amount is short again, and a font set
    // from outside is the one the field starts from.
    void shortAmountsKeepTheFieldsFont()
    {
        ShowAt(1);
        const QFont base = Field()->font();
        FWindow->Other->setFocus(Qt::TabFocusReason);
        Field()->SetValue(99999999.99);
        // QFontInfo gives the size really used in points; a QFont whose size was set in pixels
        // reports -1 for it.
        QVERIFY(Field()->font().pointSizeF() < QFontInfo(base).pointSizeF());
        Field()->SetValue(12);
        // The very same font, not just one of equal size: shrinking must not leave traces in it.
        QCOMPARE(Field()->font(), base);
        const QFont larger = PixelFont(QStringLiteral("Arial"), 18);
        Field()->setFont(larger);
        // The new font replaces the one to return to, and as 12.00 is short it is also used
        // unchanged.
        QCOMPARE(Field()->BaseFont(), larger);
        QCOMPARE(Field()->font(), larger);
    }

    // The keypad's decimal key writes "." or "," after the keyboard layout;
    // in an amount it is the decimal mark of the regional settings.
    void keypadDecimalKey_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // Both keys have to work in both locales. The comma under en_US is the telling row, since
        // the same character from the main keyboard is the thousands separator there and is
        // refused.
        QTest::newRow("point under en_US") << "en_US" << int(Qt::Key_Period) << "3.50";
        QTest::newRow("comma under en_US") << "en_US" << int(Qt::Key_Comma) << "3.50";
        QTest::newRow("point under de_DE") << "de_DE" << int(Qt::Key_Period) << "3,50";
        QTest::newRow("comma under de_DE") << "de_DE" << int(Qt::Key_Comma) << "3,50";
    }
    void keypadDecimalKey()
    {
        QFETCH(QString, locale);
        QFETCH(int, key);
        QFETCH(QString, text);
        ShowAt(1, TFormatSettings::FromLocale(QLocale(locale)));
        QTest::keyClick(Field(), Qt::Key_3, Qt::KeypadModifier);
        // The keypad modifier is what sets this key apart from the ordinary period or comma.
        QTest::keyClick(Field(), Qt::Key(key), Qt::KeypadModifier);
        QTest::keyClick(Field(), Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(Field()->text(), text);
        // No key was refused, so the foreign mark was taken as the decimal one and not dropped.
        QCOMPARE(FWindow->Beeps, 0);
    }

    void settingTheValue()
    {
        // Built here rather than by ShowAt, which shows the window before a test can set a value.
        FWindow = std::make_unique<TFieldWindow>(TFormatSettings());
        QSignalSpy changed(Field(), &TAmountEdit::changed);
        // Before the field is first shown only the text changes.
        Field()->SetValue(-2);
        // The negative value is raised to 0 even before the window is shown.
        QCOMPARE(Field()->text(), QStringLiteral("0.00"));
        QCOMPARE(changed.count(), 0);

        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // ...but the value set then (0) is the one the next change is
        // compared with, not the initial 1.
        Field()->SetValue(1);
        // Going from the hidden 0 to 1 is a change. If the field still compared with its initial
        // 1, the count would stay at 0.
        QCOMPARE(changed.count(), 1);
        Field()->SetValue(2.004);
        // The value is rounded to what the text shows, which is why 2.001 on the next call makes
        // no difference.
        QCOMPARE(Field()->text(), QStringLiteral("2.00"));
        QCOMPARE(changed.count(), 2);
        Field()->SetValue(2.001); // the same text: nothing at all
        QCOMPARE(changed.count(), 2);
        Field()->SetValue(1e15);
        // 1e15 has 16 digits, one more than the text keeps, so it is written with an exponent.
        QCOMPARE(Field()->text(), QStringLiteral("1E15"));
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_MAIN(TestAmountEdit)
#include "test_amountedit.moc"
