#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace {

// What a marked widget is to a screen reader. Kept as a child of the widget
// it marks, so it lives and dies with it.
class TMarker : public QObject
{
public:
    enum class TKind { Link, Choice };

    TMarker(QWidget *widget, TKind kind, std::function<void()> follow = {})
        : QObject(widget), Kind(kind), Follow(std::move(follow))
    {
    }

    TKind Kind;
    std::function<void()> Follow; // a link's target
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

// A drop-down list whose name is its own. Qt's combo box on Unix gives its
// current entry as its name too, leaving the name to a label that these
// windows do not have; the entry is its value here.
class TChoiceAccessible : public QAccessibleWidget
{
public:
    explicit TChoiceAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(t);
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

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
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
    return new TLinkAccessible(static_cast<QWidget *>(object));
}

bool IsMarkedInterface(QAccessibleInterface *iface)
{
    return dynamic_cast<TLinkAccessible *>(iface) || dynamic_cast<TChoiceAccessible *>(iface);
}

void Mark(QWidget *widget, TMarker::TKind kind, std::function<void()> follow = {})
{
    static const bool installed = [] {
        QAccessible::installFactory(&MarkedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    new TMarker(widget, kind, std::move(follow));
    // Qt may have made the widget's interface already (a label makes it when
    // its text is set); that one would hide the marked one.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && !IsMarkedInterface(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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
    Mark(box, TMarker::TKind::Choice);
}
