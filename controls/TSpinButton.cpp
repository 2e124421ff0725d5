#include "controls/TSpinButton.h"

#include "controls/U_Accessible.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    FRepeatTimer.setSingleShot(false);
    connect(&FRepeatTimer, &QTimer::timeout, this, &TSpinButton::Repeat);
}

TSpinButton::THalf TSpinButton::HalfAt(QPointF point, QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h || w <= 0 || h <= 0)
        return NoHalf;
    // The diagonal runs from (0, h) to (w, 0): on or above it is up.
    return point.y() * w + point.x() * h <= w * h ? UpHalf : DownHalf;
}

QSize TSpinButton::sizeHint() const
{
    return {22, 22};
}

void TSpinButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || FPressedHalf != NoHalf) {
        event->ignore();
        return;
    }
    const THalf half = HalfAt(event->position(), size());
    if (half == NoHalf)
        return;
    event->accept();
    FPressedHalf = half;
    FPointerHalf = half;
    // The release may go to another widget or window (an error box opened by
    // the step, a context menu); watch the whole application for it while
    // the press lasts.
    qApp->installEventFilter(this);
    update();
    // The field takes the focus before the first step, so that its entry
    // event comes first; either may have removed or disabled this button.
    QPointer<TSpinButton> alive(this);
    emit pressed();
    if (!alive || FPressedHalf == NoHalf)
        return;
    emit stepped(half == UpHalf ? 1 : -1);
    if (!alive || FPressedHalf == NoHalf)
        return;
    FRepeatTimer.start(FFirstInterval);
}

void TSpinButton::mouseMoveEvent(QMouseEvent *event)
{
    if (FPressedHalf == NoHalf)
        return;
    const THalf half = HalfAt(event->position(), size());
    if (half != FPointerHalf) {
        FPointerHalf = half;
        update();
    }
}

void TSpinButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        EndPress();
}

void TSpinButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        EndPress();
    QWidget::changeEvent(event);
}

void TSpinButton::hideEvent(QHideEvent *event)
{
    EndPress();
    QWidget::hideEvent(event);
}

bool TSpinButton::event(QEvent *event)
{
    // A modal window blocks this one, the window is no longer the active
    // one (children hear of it as WindowDeactivate), or someone else took
    // the mouse.
    switch (event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse: EndPress(); break;
    default: break;
    }
    return QWidget::event(event);
}

bool TSpinButton::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            EndPress();
        break;
    case QEvent::Show:
        // A pop-up takes the mouse; a modal window blocks this one (it also
        // sends WindowBlocked, but only once it is shown).
        if (watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget != window()
                && (widget->windowType() == Qt::Popup || widget->isModal()))
                EndPress();
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TSpinButton::Repeat()
{
    if (FRepeatTimer.interval() != FNextInterval)
        FRepeatTimer.setInterval(FNextInterval);
    // Off the half where the press began the repetition pauses.
    if (FPressedHalf == NoHalf || FPointerHalf != FPressedHalf)
        return;
    emit stepped(FPressedHalf == UpHalf ? 1 : -1);
}

void TSpinButton::EndPress()
{
    FRepeatTimer.stop();
    qApp->removeEventFilter(this);
    if (FPressedHalf != NoHalf) {
        FPressedHalf = NoHalf;
        FPointerHalf = NoHalf;
        update();
    }
}

void TSpinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool upDown = FPressedHalf == UpHalf && FPointerHalf == UpHalf;
    const bool downDown = FPressedHalf == DownHalf && FPointerHalf == DownHalf;
    DrawHalf(painter, UpHalf, upDown);
    DrawHalf(painter, DownHalf, downDown);

    // The diagonal between the halves, in the style's shadow colour.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(1.5, height() - 1.5), QPointF(width() - 1.5, 1.5));
}

// One half: the button face clipped to its triangle, sunken while held, with
// the style's spin arrow in the middle of the triangle's larger part.
void TSpinButton::DrawHalf(QPainter &painter, THalf half, bool sunken)
{
    const QRectF square = rect();
    QPainterPath triangle;
    if (half == UpHalf) {
        triangle.moveTo(square.topLeft());
        triangle.lineTo(square.topRight());
        triangle.lineTo(square.bottomLeft());
    } else {
        triangle.moveTo(square.topRight());
        triangle.lineTo(square.bottomRight());
        triangle.lineTo(square.bottomLeft());
    }
    triangle.closeSubpath();

    painter.save();
    painter.setClipPath(triangle);
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = rect();
    face.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
    painter.restore();

    // The arrows sit in the square's upper-left and lower-right quarters,
    // pushed a little towards their corners so they clear the diagonal.
    const int side = qMin(width(), height());
    const int arrow = qMax(side / 2, 6);
    const int inset = qMax(side / 11, 1);
    QStyleOptionSpinBox option;
    option.initFrom(this);
    option.rect = half == UpHalf
                      ? QRect(inset, inset, arrow, arrow)
                      : QRect(width() - inset - arrow, height() - inset - arrow, arrow, arrow);
    if (sunken)
        option.state |= QStyle::State_Sunken;
    option.subControls = half == UpHalf ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    option.activeSubControls = sunken ? option.subControls : QStyle::SC_None;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    style()->drawPrimitive(half == UpHalf ? QStyle::PE_IndicatorSpinUp
                                          : QStyle::PE_IndicatorSpinDown,
                           &option, &painter, this);
}

namespace {

// What MarkAsStepButtons leaves on the buttons: their step, +1 or -1.
class TStepsMark : public QObject
{
public:
    TStepsMark(QWidget *buttons, std::function<void(int)> step)
        : QObject(buttons), Step(std::move(step))
    {
    }

    std::function<void(int)> Step;
};

// An amount field's up/down buttons: one button with a name of its own and
// the increase and decrease actions, where it would be a nameless filler.
class TStepsAccessible : public QAccessibleWidget
{
public:
    explicit TStepsAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::PushButton)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()};
    }

    void doAction(const QString &actionName) override
    {
        const int direction =
            actionName == increaseAction() ? 1 : (actionName == decreaseAction() ? -1 : 0);
        if (TStepsMark *mark = MarkOf<TStepsMark>(widget()); direction != 0 && mark && mark->Step)
            mark->Step(direction);
    }
};

QAccessibleInterface *StepsFactory(const QString &, QObject *object)
{
    return object && object->isWidgetType() && MarkOf<TStepsMark>(object)
               ? new TStepsAccessible(static_cast<QWidget *>(object))
               : nullptr;
}

} // namespace

void MarkAsStepButtons(QWidget *buttons, std::function<void(int)> step)
{
    InstallFactoryOnce<&StepsFactory>();
    new TStepsMark(buttons, std::move(step));
    ForgetOtherInterface<TStepsAccessible>(buttons);
}
