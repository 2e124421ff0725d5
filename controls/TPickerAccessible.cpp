#include "controls/TPickerAccessible.h"

#include "controls/TCurrencyPicker.h"
#include "controls/U_Accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

// What MarkAsNamedChoice leaves on a box.
class TChoiceMark : public QObject
{
public:
    using QObject::QObject;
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

// Tells screen readers the box's new entry, as a change of its text from
// the entry shown before. The new entry is inserted before the old one is
// removed: it arrives as the text's selection, which is what a screen reader
// reads out, and the removal of the old text, then no longer selected, is
// not read out as a deleted selection. A client that follows the events
// keeps a copy equal to the text.
void AnnounceEntry(QComboBox *box, QString &shown)
{
    const QString entry = box->currentText();
    const QString old = std::exchange(shown, entry);
    if (!QAccessible::isActive() || entry == old)
        return;
    if (!entry.isEmpty()) {
        QAccessibleTextInsertEvent inserted(box, 0, entry);
        QAccessible::updateAccessibility(&inserted);
    }
    if (!old.isEmpty()) {
        QAccessibleTextRemoveEvent removed(box, int(entry.size()), old);
        QAccessible::updateAccessibility(&removed);
    }
}

QAccessibleInterface *ChoiceFactory(const QString &, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
    return box && MarkOf<TChoiceMark>(box) ? new TChoiceAccessible(box) : nullptr;
}

} // namespace

void MarkAsNamedChoice(QComboBox *box)
{
    InstallFactoryOnce<&ChoiceFactory>();
    auto *mark = new TChoiceMark(box);
    ForgetOtherInterface<TChoiceAccessible>(box);
    QObject::connect(box, &QComboBox::currentIndexChanged, mark,
                     [box, shown = box->currentText()]() mutable { AnnounceEntry(box, shown); });
}
