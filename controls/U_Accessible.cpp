#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Kept as a child of the widget it marks, so it lives and dies with it.
class TLinkTarget : public QObject
{
public:
    TLinkTarget(QWidget *widget, std::function<void()> follow)
        : QObject(widget), Follow(std::move(follow))
    {
    }

    std::function<void()> Follow;
};

TLinkTarget *LinkTargetOf(QObject *object)
{
    if (!object)
        return nullptr;
    // A plain C++ class, which qobject_cast cannot tell from other children.
    for (QObject *child : object->children())
        if (auto *target = dynamic_cast<TLinkTarget *>(child))
            return target;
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
        if (TLinkTarget *target = LinkTargetOf(widget()); target && target->Follow)
            target->Follow();
    }
};

QAccessibleInterface *LinkFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && LinkTargetOf(object))
        return new TLinkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void Describe(QWidget *widget, const TAccessibleText &text)
{
    widget->setAccessibleName(text.Name);
    widget->setAccessibleDescription(text.Description);
}

void MarkAsLink(QWidget *widget, std::function<void()> follow)
{
    static const bool installed = [] {
        QAccessible::installFactory(&LinkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    new TLinkTarget(widget, std::move(follow));
    // Qt may have made the widget's interface already (a label makes it when
    // its text is set); that one would hide the link's.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != QAccessible::Link)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
