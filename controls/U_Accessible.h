#pragma once

#include "core/Edition.h"

#include <QAccessible>

#include <functional>

class QComboBox;
class QObject;
class QLineEdit;
class QWidget;
class TAmountEdit;

// Gives the widget the accessible name and description of the text.
void Describe(QWidget *widget, const TAccessibleText &text);

// Lets screen readers know a clickable picture or label as a link and follow
// it with their press action, as a mouse click would. The widget's accessible
// name and description say where it leads.
void MarkAsLink(QWidget *widget, std::function<void()> follow);

// Lets screen readers call a drop-down list by its accessible name, with
// its current entry as its value and text (Qt on Unix names it after the
// entry), and its list as its child.
void MarkAsNamedChoice(QComboBox *box);

// Lets screen readers know a button whose press opens a modal window: the
// press action returns at once and the press follows from the event loop,
// so that the screen reader's call does not wait for the window to close.
void MarkAsModalButton(QWidget *button, std::function<void()> press);

// Lets screen readers know a top-level window as a frame, where a plain
// widget would read as a filler.
void MarkAsFrame(QWidget *window);

// Lets screen readers know an amount field's up/down buttons as one button
// (named with Describe) whose increase and decrease actions step by +1 and -1.
void MarkAsStepButtons(QWidget *buttons, std::function<void(int)> step);

// Lets screen readers read an amount field's text whole: every question about
// its text (by character, word, sentence, line or paragraph, at any offset)
// is answered here, at once, where Qt's own answers cut the last digit or
// never return at the end of the text.
void MarkAsAmount(TAmountEdit *field);

// Lets a screen reader hear what an edit gave in the other field: after a
// short pause in the changes of the result field's text, a notification of
// the window with the message appears, once per pause, while the focus is
// on another control of the window (the result field reads its own text).
void AnnounceResult(QLineEdit *result, std::function<QString()> message);

// Keeps screen readers from hearing the text selections that the object
// makes while this lives; its other events, and every other object's, pass
// as they are. A line edit entered by the keyboard selects its text before
// the focus is told, and a screen reader would say that selection on its own
// and then the text again with the focus, which already says "selected".
class TQuietSelection
{
public:
    explicit TQuietSelection(QObject *object);
    ~TQuietSelection();
    TQuietSelection(const TQuietSelection &) = delete;
    TQuietSelection &operator=(const TQuietSelection &) = delete;

private:
    static void Filter(QAccessibleEvent *event);

    QObject *FOuterObject;                    // an enclosing one's object
    QAccessible::UpdateHandler FOuterHandler; // the handler before this one
};
