#include "controls/U_Accessible.h"

#include "controls/TCurrencyPicker.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace {

// What a marked widget is to a screen reader. Kept as a child of the widget
// it marks, so it lives and dies with it.
class TMarker : public QObject
{
public:
    enum class TKind { Link, Choice, Steps, ModalButton, Frame };

    TMarker(QWidget *widget, TKind kind, std::function<void()> follow = {},
            std::function<void(int)> step = {})
        : QObject(widget), Kind(kind), Follow(std::move(follow)), Step(std::move(step))
    {
    }

    TKind Kind;
    std::function<void()> Follow;  // a link's target, a button's press
    std::function<void(int)> Step; // up/down buttons' step, +1 or -1
};

TMarker *MarkerOf(QObject *object)
{
    if (!object)
        return nullptr;
    // A plain C++ class, which qobject_cast cannot tell from other children.
    for (QObject *child : object->children())
        if (auto *marker = dynamic_cast<TMarker *>(child))
            return marker;
    return nullptr;
}

class TLinkAccessible : public QAccessibleWidget
{
public:
    explicit TLinkAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Link) {}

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
        if (TMarker *marker = MarkerOf(widget()); marker && marker->Follow)
            marker->Follow();
    }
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
        if (TMarker *marker = MarkerOf(widget()); direction != 0 && marker && marker->Step)
            marker->Step(direction);
    }
};

// A button whose press opens a modal window. A screen reader's press action
// is a call that waits for its answer; the press runs from the event loop
// after the answer, so that the modal window's own loop does not hold the
// call until the window closes.
class TModalButtonAccessible : public QAccessibleWidget
{
public:
    explicit TModalButtonAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Button)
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
                if (TMarker *marker = MarkerOf(button); marker && marker->Follow)
                    marker->Follow();
            },
            Qt::QueuedConnection);
    }
};

// A top-level window read as a frame with its title as its name.
class TFrameAccessible : public QAccessibleWidget
{
public:
    explicit TFrameAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Window) {}
};

// A drop-down list whose name is its own, read as name, role and chosen
// entry ("First currency, combo box, EUR Euro"). Qt's combo box on Unix
// gives its current entry as its name, leaving the name to a label that
// these windows do not have. The entry is the box's value and its (read-only)
// text, which is what the desktop's accessibility bridge hands on for a
// combo box; the list is its child, with its entries and its selection.
class TChoiceAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TChoiceAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Entry();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List() && List()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    // The list, made now if it was not made yet: only a screen reader asks.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(MakeList()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() && child->object() == List() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

    // The chosen entry as text: no caret, not editable. While the box has
    // the focus it draws its entry highlighted, and the entry is the text's
    // selection; a screen reader reads a new entry that arrives selected.
    void selection(int index, int *start, int *end) const override
    {
        *start = 0;
        *end = index == 0 && selectionCount() == 1 ? characterCount() : 0;
    }
    int selectionCount() const override
    {
        const bool highlighted = Box()->hasFocus() || (List() && List()->isVisible());
        return highlighted && characterCount() > 0 ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Entry().mid(start, end - start); }
    int characterCount() const override { return int(Entry().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
    QString Entry() const { return Box()->currentText(); }
    // The list if it is made already.
    QAbstractItemView *List() const
    {
        const auto *picker = qobject_cast<const TCurrencyPicker *>(Box());
        return picker && !picker->ListMade() ? nullptr : Box()->view();
    }
    QAbstractItemView *MakeList() const
    {
        if (auto *picker = qobject_cast<TCurrencyPicker *>(Box()))
            return picker->List();
        return Box()->view();
    }
};

QAccessibleInterface *MarkedFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    TMarker *marker = MarkerOf(object);
    if (!marker)
        return nullptr;
    if (marker->Kind == TMarker::TKind::Choice)
        return new TChoiceAccessible(static_cast<QComboBox *>(object));
    if (marker->Kind == TMarker::TKind::Steps)
        return new TStepsAccessible(static_cast<QWidget *>(object));
    if (marker->Kind == TMarker::TKind::ModalButton)
        return new TModalButtonAccessible(static_cast<QWidget *>(object));
    if (marker->Kind == TMarker::TKind::Frame)
        return new TFrameAccessible(static_cast<QWidget *>(object));
    return new TLinkAccessible(static_cast<QWidget *>(object));
}

bool IsMarkedInterface(QAccessibleInterface *iface)
{
    return dynamic_cast<TLinkAccessible *>(iface) || dynamic_cast<TChoiceAccessible *>(iface)
           || dynamic_cast<TStepsAccessible *>(iface)
           || dynamic_cast<TModalButtonAccessible *>(iface)
           || dynamic_cast<TFrameAccessible *>(iface);
}

TMarker *Mark(QWidget *widget, TMarker::TKind kind, std::function<void()> follow = {},
              std::function<void(int)> step = {})
{
    static const bool installed = [] {
        QAccessible::installFactory(&MarkedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *marker = new TMarker(widget, kind, std::move(follow), std::move(step));
    // Qt may have made the widget's interface already (a label makes it when
    // its text is set); that one would hide the marked one.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && !IsMarkedInterface(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return marker;
}

// Tells screen readers the box's new entry. Qt's own announcement of a new
// entry is a value change, which the desktop's bridge hands on for a combo
// box as a change of its name, and this box's name stays its own. A text
// change carries the entry itself. It is sent as an insertion alone: a
// removal of the old entry before it would be read out as "selection
// deleted", the old entry having been the text's selection.
void AnnounceEntry(QComboBox *box)
{
    if (!QAccessible::isActive())
        return;
    const QString entry = box->currentText();
    if (entry.isEmpty())
        return;
    QAccessibleTextInsertEvent inserted(box, 0, entry);
    QAccessible::updateAccessibility(&inserted);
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

void MarkAsNamedChoice(QComboBox *box)
{
    TMarker *marker = Mark(box, TMarker::TKind::Choice);
    QObject::connect(box, &QComboBox::currentIndexChanged, marker, [box] { AnnounceEntry(box); });
}

void MarkAsModalButton(QWidget *button, std::function<void()> press)
{
    Mark(button, TMarker::TKind::ModalButton, std::move(press));
}

void MarkAsFrame(QWidget *window)
{
    Mark(window, TMarker::TKind::Frame);
}

void MarkAsStepButtons(QWidget *buttons, std::function<void(int)> step)
{
    Mark(buttons, TMarker::TKind::Steps, {}, std::move(step));
}
