#include "controls/TAmountAccessible.h"

#include "controls/TAmountEdit.h"
#include "controls/U_Accessible.h"
#include "core/U_AmountText.h"

#include <QAccessibleWidget>

#include <limits>

namespace {

// What MarkAsAmount leaves on a field.
class TAmountMark : public QObject
{
public:
    using QObject::QObject;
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
                          public QAccessibleEditableTextInterface,
                          public QAccessibleValueInterface
{
public:
    explicit TAmountAccessible(TAmountEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    // A line edit entered by the keyboard selects its text before the focus
    // is told, and a screen reader would say that selection on its own and
    // then the text again with the focus, which already says "selected".
    // Qt has no way to make that selection without its event, nor to hold
    // back one object's events other than a handler for every object's.
    // While the field takes the focus its interface stands for nothing:
    // an event whose object has no valid interface never reaches the
    // desktop's accessibility bridge (Qt asks the event for its interface,
    // and the bridge passes on only events that have one). The focus-in
    // sends no other event of the field (the caret's move goes with the
    // selection), and nothing else asks for the interface meanwhile, since
    // a screen reader's questions wait for the event loop.
    // A step's rewrite likewise stands for nothing: the field tells the
    // step itself once it is over (TAmountEdit::AnnounceStep).
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && !Field()->TakingFocus() && !Field()->Stepping();
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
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

    // The amount as a value, which a step changes by 1. A value set by a
    // screen reader is written as an edit of the whole text.
    QVariant currentValue() const override { return double(Field()->Value()); }
    void setCurrentValue(const QVariant &value) override
    {
        bool number = false;
        const double wanted = value.toDouble(&number);
        if (number && !Field()->isReadOnly())
            replaceText(0, characterCount(), FormatAmount(wanted, Field()->FormatSettings()));
    }
    QVariant maximumValue() const override { return std::numeric_limits<double>::max(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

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

QAccessibleInterface *AmountFactory(const QString &, QObject *object)
{
    auto *field = qobject_cast<TAmountEdit *>(object);
    return field && MarkOf<TAmountMark>(field) ? new TAmountAccessible(field) : nullptr;
}

} // namespace

void MarkAsAmount(TAmountEdit *field)
{
    InstallFactoryOnce<&AmountFactory>();
    new TAmountMark(field);
    ForgetOtherInterface<TAmountAccessible>(field);
}
