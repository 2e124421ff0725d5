#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;

// Lets a screen reader hear what an edit gave in the other field: after a
// short pause in the changes of the result field's text, a notification of
// the window with the message appears, once per pause, while the focus is
// on another control of the window (the result field reads its own text).
class TResultNotice;
TResultNotice *AnnounceResult(QLineEdit *result, std::function<QString()> message);

// The notification AnnounceResult adds to the result field's window: a
// screen reader reads it as a notification whose name is the message and
// speaks it when it appears, wherever the focus is. It takes no room and
// draws nothing.
class TResultNotice : public QWidget
{
    Q_OBJECT

public:
    TResultNotice(QLineEdit *result, std::function<QString()> message);
    // A notification of the window that follows no field: it appears only
    // when told to Say something.
    explicit TResultNotice(QWidget *window);

    // Something the message tells changed although the result's text did
    // not (a currency chosen at a UN rate while the amount stays 0.00): the
    // notification appears after the pause all the same, once with a change
    // of the text in that pause.
    void Expect();
    // Appears at once with the message, wherever the focus is: a screen
    // reader hears it once.
    void Say(const QString &message);

private:
    void Appear();

    QPointer<QLineEdit> FResult; // gone with its window, maybe before this
    std::function<QString()> FMessage;
    QTimer FPause; // the pause in the result's changes
};
