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
    return object ? object->findChild<TLinkTarget *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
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
}
