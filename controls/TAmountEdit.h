#pragma once

#include "controls/TAmountAccessible.h" // what a screen reader hears of a field
#include "controls/TResultNotice.h"
#include "core/U_Format.h"

#include <QFont>
#include <QLineEdit>
#include <QList>

#include <functional>

class TSpinButton;

// An amount field: a number with two decimals and digit grouping, never below
// 0, with an up/down button at its right end. After every change of its text
// it rewrites the text to its canonical form; it raises changed() only when
// its value differs from the one of its last notification, and engaged() when
// the user makes it the field that amounts are converted from: before the
// change of every edit (typing, deleting, pasting, undoing, stepping by key,
// wheel or button) and on a mouse press into it. Focus that only passes
// through the field (Tab, Shift+Tab) engages nothing, so the amount the user
// typed elsewhere stays the one converted.
class TAmountEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TAmountEdit(QWidget *parent = nullptr);

    // The separators to write and read with. The text keeps its value in the
    // new separators, and since the value does not change nothing is
    // announced.
    void SetFormatSettings(const TFormatSettings &settings);
    const TFormatSettings &FormatSettings() const { return FSettings; }

    long double Value() const;
    // Writes the value's text. Until the field has first been shown only the
    // text changes, and the value becomes the one the next edit is compared
    // with; afterwards the rewrite follows, and with it the change event.
    void SetValue(long double value);

    // One step of 1 up (+1) or down (-1), as the Up/Down keys, the wheel and
    // the up/down button do.
    void Step(int direction);

    // Pastes the clipboard's amount: its number without a currency sign, a
    // code or blanks, read in the convention the text shows ("1.234,56" in a
    // field that writes 1,234.56). A text that holds no number, or one too
    // large to convert, leaves the field as it was.
    void Paste();

    // The user's undo and redo, over the field's own history of edits.
    void Undo();
    void Redo();
    bool IsUndoAvailable() const { return !FUndo.isEmpty(); }
    bool IsRedoAvailable() const { return !FRedo.isEmpty(); }

    TSpinButton *SpinButton() const { return FSpinButton; }

    // Where the character at the position stands in the field, for a
    // screen reader; empty past the end of the text.
    QRect CharacterRect(int position) const;
    // The sound of a rejected key; the system beep unless replaced (tests).
    void SetBeep(std::function<void()> beep);
    // The field is taking the focus right now: the line edit selects the
    // whole amount here when the keyboard enters it, and a screen reader
    // hears that selection with the focus instead.
    bool TakingFocus() const { return FTakingFocus; }
    // A step is rewriting the text right now: a screen reader hears the step
    // from the field's own events once it is over, not the rewrite's.
    bool Stepping() const { return FStepping; }

signals:
    void changed();
    void engaged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TestAmountEdit;

    // Where the text is drawn: the inner area left of the up/down button,
    // less the line edit's own margins.
    QRect TextArea() const;
    // The font the field's text comes in: its own font (setFont) as long as
    // the text fits, else smaller in steps, down to a readable floor.
    QFont BaseFont() const { return FBaseFont; }
    // Whether the first or the last characters of the text are scrolled out
    // of the text area, as the field was last drawn; it marks that side.
    bool StartHidden() const;
    bool EndHidden() const;
    // Where the marks of the hidden sides are drawn.
    QList<QRect> Marks() const;
    // Whether a mark may end before the character at the position: with the
    // text before it in view (visibleBefore) or the text behind it.
    bool IsCut(int position, bool visibleBefore) const;
    qreal MarkWidth() const;
    // What the mark over the end shows behind its dots: an exponent form's
    // exponent ("E20"), else nothing.
    QString EndMarkText() const;

    struct TState
    {
        QString Text;
        int Cursor = 0;
    };

    const TFormatSettings &Settings() const { return FSettings; }
    // The text as it would be with the selection, or nothing at the caret,
    // replaced by the given text.
    QString TextAfterInsert(const QString &inserted) const;
    void TextEdited();
    void UserChanged(const TState &before);
    void RememberForUndo(const TState &before);
    void Rewrite();
    void Notify();
    void AnnounceStep(const QString &oldText);
    void ReplaceText(const QString &newText);
    void TypeCharacter(QChar typed);
    void RestoreState(QList<TState> &from, QList<TState> &to);
    void PlaceSpinButton();
    void Beep();
    void FitText();
    bool Fits(const QFont &font) const;
    qreal TextStartX() const;

    TFormatSettings FSettings;
    TSpinButton *FSpinButton = nullptr;
    std::function<void()> FBeep;
    long double FLastValue = 1; // the value at the last change notification
    bool FShown = false;        // the field has been on screen
    bool FBusy = false;         // the rewrite is replacing the text
    QFont FBaseFont;            // the font set from outside
    bool FFitting = false;      // FitText is setting a smaller font
    int FEventDepth = 0;        // events being handled right now
    bool FEditPending = false;  // the user changed the text in this event
    bool FTakingFocus = false;  // the line edit's focus-in is running
    bool FStepping = false;     // a step is replacing the text
    TState FBeforeEvent;        // the text as the current event found it
    QList<TState> FUndo;
    QList<TState> FRedo;
};
