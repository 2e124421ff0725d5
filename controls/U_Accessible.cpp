#include "controls/U_Accessible.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class TMarker : public QObject
{
public:
    enum class TKind { Link, Choice, Steps, ModalButton, Frame, Amount, Notice };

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

// A notification whose name is its message: a screen reader speaks it
// when it appears.
class TNoticeAccessible : public QAccessibleWidget
{
public:
    explicit TNoticeAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }
};

// Where the pieces of a text of one line begin and end, by a screen
// reader's boundaries: every character; the start of every word (a word's
// span runs to the next word's start, as AT-SPI's word-start boundary has
// it); a sentence, a line and a paragraph are the whole text.
QList<int> Boundaries(const QString &text, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    QList<int> at{0};
    if (boundary == QAccessible::CharBoundary) {
        for (int i = 1; i <= length; ++i)
            at.append(i);
        return at;
    }
    if (boundary == QAccessible::WordBoundary) {
        for (int i = 1; i < length; ++i)
            if (text[i - 1].isSpace() && !text[i].isSpace())
                at.append(i);
    }
    if (length > 0)
        at.append(length);
    return at;
}

// The piece before (-1), at (0) or after (+1) the one that holds the
// offset. At the end of the text the piece that holds it is the empty
// character there, or the last word, sentence or line.
QString TextPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  int which, int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    offset = qBound(0, offset, length);
    if (boundary == QAccessible::NoBoundary) {
        *startOffset = which == 0 ? 0 : (which < 0 ? 0 : length);
        *endOffset = which == 0 ? length : (which < 0 ? 0 : length);
        return which == 0 ? text : QString();
    }
    const QList<int> at = Boundaries(text, boundary);
    // The piece [at[piece], at[piece + 1]) that holds the offset; the
    // pieces are numbered 0 .. at.size() - 2, and at the end of the text a
    // character is the empty piece at.size() - 1.
    int piece = int(at.size()) - 2;
    for (int i = 0; i + 1 < at.size(); ++i) {
        if (offset < at[i + 1]) {
            piece = i;
            break;
        }
    }
    if (offset == length && boundary == QAccessible::CharBoundary)
        piece = int(at.size()) - 1;
    piece += which;
    if (piece < 0 || piece + 1 >= at.size() || at.size() < 2) {
        *startOffset = *endOffset = piece < 0 ? 0 : length;
        return {};
    }
    *startOffset = at[piece];
    *endOffset = at[piece + 1];
    return text.mid(*startOffset, *endOffset - *startOffset);
}

// An amount field as a screen reader reads it: an editable text that
// answers every question about its text itself.
class TAmountAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface
{
public:
    explicit TAmountAccessible(TAmountEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Field()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            Field()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Field()->isReadOnly();
        state.readOnly = Field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0 || !Field()->hasSelectedText())
            return;
        *start = Field()->selectionStart();
        *end = *start + Field()->selectionLength();
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            Field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            Field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = Field()->text();
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = qBound(0, start, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(Field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect local = Field()->CharacterRect(offset);
        return local.isNull() ? QRect()
                              : QRect(Field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = Field()->mapFromGlobal(point);
        return Field()->rect().contains(local) ? Field()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int, int end) override { Field()->setCursorPosition(end); }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = 0;
        *end = qMax(characterCount(), offset);
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                             int *end) const override
    {
        return TextPiece(Field()->text(), Resolve(offset), boundary, -1, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                         int *end) const override
    {
        return TextPiece(Field()->text(), Resolve(offset), boundary, 0, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                            int *end) const override
    {
        return TextPiece(Field()->text(), Resolve(offset), boundary, 1, start, end);
    }

    // Edits by a screen reader go through the field's rewrite, as typing does.
    void deleteText(int start, int end) override
    {
        Field()->setSelection(start, end - start);
        Field()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        Field()->setCursorPosition(offset);
        Field()->insert(text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        Field()->setSelection(start, end - start);
        Field()->insert(text);
    }

private:
    TAmountEdit *Field() const { return static_cast<TAmountEdit *>(widget()); }
    // -2 is the caret's offset, -1 the end of the text.
    int Resolve(int offset) const
    {
        if (offset == -2)
            return cursorPosition();
        if (offset == -1)
            return characterCount();
        return offset;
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
    if (marker->Kind == TMarker::TKind::Notice)
        return new TNoticeAccessible(static_cast<QWidget *>(object));
    if (marker->Kind == TMarker::TKind::Amount)
        return new TAmountAccessible(static_cast<TAmountEdit *>(object));
    return new TLinkAccessible(static_cast<QWidget *>(object));
}

bool IsMarkedInterface(QAccessibleInterface *iface)
{
    return dynamic_cast<TLinkAccessible *>(iface) || dynamic_cast<TChoiceAccessible *>(iface)
           || dynamic_cast<TStepsAccessible *>(iface)
           || dynamic_cast<TModalButtonAccessible *>(iface)
           || dynamic_cast<TFrameAccessible *>(iface) || dynamic_cast<TAmountAccessible *>(iface)
           || dynamic_cast<TNoticeAccessible *>(iface);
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

// How long the result waits for the user's changes to pause.
constexpr int ResultPause = 600;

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
    QObject::connect(box, &QComboBox::currentIndexChanged, marker,
                     [box, shown = box->currentText()]() mutable { AnnounceEntry(box, shown); });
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

void MarkAsAmount(TAmountEdit *field)
{
    Mark(field, TMarker::TKind::Amount);
}

void AnnounceResult(QLineEdit *result, std::function<QString()> message)
{
    // The message is a notification of the window that appears: what Orca
    // and other screen readers speak, wherever the focus is. It takes no
    // room and draws nothing.
    auto *notice = new QWidget(result->window());
    notice->setObjectName(QStringLiteral("ResultNotice"));
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setGeometry(0, 0, 0, 0);
    notice->hide();
    Mark(notice, TMarker::TKind::Notice);
    auto *pause = new QTimer(notice);
    pause->setSingleShot(true);
    pause->setInterval(ResultPause);
    QObject::connect(result, &QLineEdit::textChanged, pause, [result, pause] {
        // The start-up conversion is not the user's.
        if (result->isVisible())
            pause->start();
    });
    QObject::connect(pause, &QTimer::timeout, notice,
                     [result, notice, message = std::move(message)] {
                         // Heard from the field typed into or a picker; the
                         // result field itself reads its own text.
                         QWidget *focus = QApplication::focusWidget();
                         if (!focus || focus == result || focus->window() != result->window())
                             return;
                         notice->hide();
                         notice->setAccessibleName(message());
                         notice->show();
                     });
}

namespace {
QObject *GQuietObject = nullptr;                   // whose selections go unheard
QAccessible::UpdateHandler GNextHandler = nullptr; // where other events go
} // namespace

TQuietSelection::TQuietSelection(QObject *object)
    : FOuterObject(GQuietObject), FOuterHandler(GNextHandler)
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&Filter);
    if (before != &Filter)
        GNextHandler = before;
    GQuietObject = object;
}

TQuietSelection::~TQuietSelection()
{
    if (!FOuterObject)
        QAccessible::installUpdateHandler(GNextHandler);
    GQuietObject = FOuterObject;
    GNextHandler = FOuterHandler;
}

void TQuietSelection::Filter(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextSelectionChanged && event->object()
        && event->object() == GQuietObject)
        return;
    if (GNextHandler) {
        GNextHandler(event);
        return;
    }
    // No handler stood before this one: the platform's bridge, which only
    // updateAccessibility reaches, and only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Filter);
}
