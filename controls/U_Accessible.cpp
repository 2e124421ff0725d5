#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// How a marked widget of Qt's own reads, and what its press does.
class TMarker : public QObject
{
public:
    enum class TKind { Link, ModalButton, Frame };

    TMarker(QWidget *widget, TKind kind, std::function<void()> follow)
        : QObject(widget), Kind(kind), Follow(std::move(follow))
    {
    }

    TKind Kind;
    std::function<void()> Follow; // a link's target, a button's press
};

// Every interface of this unit's factory, which marking a widget again keeps.
class TMarkedAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;
};

class TLinkAccessible : public TMarkedAccessible
{
public:
    explicit TLinkAccessible(QWidget *widget) : TMarkedAccessible(widget, QAccessible::Link) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The press may close or delete the window; look the target up
        // again instead of keeping it.
        if (TMarker *marker = MarkOf<TMarker>(widget()); marker && marker->Follow)
            marker->Follow();
    }
};

// A button whose press opens a modal window. A screen reader's press action
// is a call that waits for its answer; the press runs from the event loop
// after the answer, so that the modal window's own loop does not hold the
// call until the window closes.
class TModalButtonAccessible : public TMarkedAccessible
{
public:
    explicit TModalButtonAccessible(QWidget *widget)
        : TMarkedAccessible(widget, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return QStringList{pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !widget()->isEnabled())
            return;
        QMetaObject::invokeMethod(
            widget(),
            [button = widget()] {
                if (TMarker *marker = MarkOf<TMarker>(button); marker && marker->Follow)
                    marker->Follow();
            },
            Qt::QueuedConnection);
    }
};

// A top-level window read as a frame with its title as its name.
class TFrameAccessible : public TMarkedAccessible
{
public:
    explicit TFrameAccessible(QWidget *widget) : TMarkedAccessible(widget, QAccessible::Window) {}
};

QAccessibleInterface *MarkedFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    TMarker *marker = MarkOf<TMarker>(object);
    if (!marker)
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    switch (marker->Kind) {
    case TMarker::TKind::ModalButton: return new TModalButtonAccessible(widget);
    case TMarker::TKind::Frame: return new TFrameAccessible(widget);
    case TMarker::TKind::Link: break;
    }
    return new TLinkAccessible(widget);
}

void Mark(QWidget *widget, TMarker::TKind kind, std::function<void()> follow = {})
{
    InstallFactoryOnce<&MarkedFactory>();
    new TMarker(widget, kind, std::move(follow));
    ForgetOtherInterface<TMarkedAccessible>(widget);
}

} // namespace

void Describe(QWidget *widget, const TAccessibleText &text)
{
    widget->setAccessibleName(text.Name);
    widget->setAccessibleDescription(text.Description);
}

void MarkAsLink(QWidget *widget, std::function<void()> follow)
{
    Mark(widget, TMarker::TKind::Link, std::move(follow));
}

void MarkAsModalButton(QWidget *button, std::function<void()> press)
{
    Mark(button, TMarker::TKind::ModalButton, std::move(press));
}

void MarkAsFrame(QWidget *window)
{
    Mark(window, TMarker::TKind::Frame);
}
