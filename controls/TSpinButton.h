#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// The amount field's up/down button: a square split by the diagonal from its
// lower-left to its upper-right corner, the upper-left half stepping up and
// the lower-right half down. A left-button press announces itself with
// pressed() and then steps once; held down it steps again after a first delay
// and then at a shorter interval, but only while the pointer stays on the
// half where the press began. The repetition lasts only as long as the
// press: it ends with the left button's release wherever it goes, and with
// anything that takes the press away from the button (a pop-up or modal
// window, the window losing activation, the button hidden or disabled).
class TSpinButton : public QWidget
{
    Q_OBJECT

public:
    enum THalf { NoHalf, UpHalf, DownHalf };

    explicit TSpinButton(QWidget *parent = nullptr);

    // The half under a point of a button of the given size: on or above the
    // diagonal is up; outside the button is no half.
    static THalf HalfAt(QPointF point, QSize size);

    QSize sizeHint() const override;

    // Ends a held press as if the button had been released; the next press
    // starts afresh. The field calls it when a step has failed.
    void EndPress();

signals:
    // A press is about to step; the field takes the focus here.
    void pressed();
    // One step: +1 up, -1 down.
    void stepped(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSpinButtonProbe; // tests shorten the repeat and see a press held

    void Repeat();
    void DrawHalf(QPainter &painter, THalf half, bool sunken);

    QTimer FRepeatTimer;
    int FFirstInterval = 400;    // milliseconds to the first repeat
    int FNextInterval = 100;     // and between the next ones
    THalf FPressedHalf = NoHalf; // the half where the held press began
    THalf FPointerHalf = NoHalf; // the half under the pointer while held
};

// Lets screen readers know an amount field's up/down buttons as one button
// (named with Describe) whose increase and decrease actions step by +1 and -1.
void MarkAsStepButtons(QWidget *buttons, std::function<void(int)> step);
