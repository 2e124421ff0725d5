#include "controls/TAmountEdit.h"

#include "controls/TSpinButton.h"
#include "core/U_AmountText.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <QtMath>

#include <limits>
#include <utility>

namespace {

// The sunken border round the field's inner area.
constexpr int BorderWidth = 2;
// How many edits the field can undo.
constexpr int UndoDepth = 100;
// The line edit's own space between its contents rectangle and the text, on
// either side (Qt's fixed horizontal margin).
constexpr int LineEditMargin = 2;
// The smallest font, in pixels, a long amount shrinks to: still readable on
// an ordinary screen.
constexpr int FloorPixelSize = 10;
// Past the floor's height the font keeps it and narrows instead (a stretch
// in percent of its normal width): a narrower digit of the same height reads
// better than a smaller one. At 70 % every amount below 10^13
// (9,999,999,999,999.99) fits the field whole; narrower still, the digit
// groups' separators run into the digits.
constexpr int CondensedStretches[] = {85, 70};
// The last band, for the amounts of up to 15 integer digits and the exponent
// forms: a pixel lower at the narrowest width, so that these too show whole.
constexpr int LastPixelSize = 9;
constexpr int LastStretch = 70;

} // namespace

TAmountEdit::TAmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No cut at the line edit's default 32,767 characters: an amount field
    // takes text of any length.
    setMaxLength(std::numeric_limits<int>::max());
    FSpinButton = new TSpinButton(this);
    FSpinButton->setObjectName(QStringLiteral("SpinButton"));
    connect(FSpinButton, &TSpinButton::pressed, this, [this] {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
    connect(FSpinButton, &TSpinButton::stepped, this, &TAmountEdit::Step);
    connect(this, &QLineEdit::textEdited, this, &TAmountEdit::TextEdited);
    // A long amount shrinks its font rather than scroll its first digits out
    // of view; the whole amount is always the tooltip.
    connect(this, &QLineEdit::textChanged, this, [this] {
        setToolTip(text());
        FitText();
    });
    FBaseFont = font();
    setText(FormatAmount(1, Settings()));
    FBeforeEvent = {text(), cursorPosition()};
    PlaceSpinButton();
}

void TAmountEdit::SetFormatSettings(const TFormatSettings &settings)
{
    const long double value = Value();
    FSettings = settings;
    const QString newText = FormatAmount(value, Settings());
    if (newText != text())
        ReplaceText(newText);
}

void TAmountEdit::SetBeep(std::function<void()> beep)
{
    FBeep = std::move(beep);
}

void TAmountEdit::Beep()
{
    if (FBeep)
        FBeep();
    else
        QApplication::beep();
}

long double TAmountEdit::Value() const
{
    return ReadAmount(text(), Settings());
}

void TAmountEdit::SetValue(long double value)
{
    const QString newText = FormatAmount(value, Settings());
    if (newText == text())
        return;
    ReplaceText(newText);
    // A replacement from outside ends the user's history, as with any text
    // box whose text is set.
    FUndo.clear();
    FRedo.clear();
    if (FShown) {
        Rewrite();
    } else {
        // Set before the window appears (the start-up conversion): no event,
        // but the next edit must be compared with what the field shows.
        FLastValue = Value();
    }
}

void TAmountEdit::Step(int direction)
{
    emit engaged();
    const TState before{text(), cursorPosition()};
    const QString newText = FormatAmount(Value() + direction, Settings());
    if (newText == before.Text)
        return;
    {
        const QScopedValueRollback stepping(FStepping, true);
        ReplaceText(newText);
        RememberForUndo(before);
        // The new text differs from the old one (our texts never differ in
        // case alone), so the rewrite's notification is the step's.
        if (FShown)
            Rewrite();
    }
    AnnounceStep(before.Text);
}

void TAmountEdit::AnnounceStep(const QString &oldText)
{
    // The rewrite's own events (the text removed and inserted, the caret at
    // the end) went to no screen reader (controls/TAmountAccessible): a
    // screen reader does not speak a text that changes under the focus
    // without a typed key, and speaks a caret's move on Up or Down only when
    // the caret's offset changes, which after the first step it no longer
    // does. The step is told as what it is, a change of the field's value,
    // which a screen reader speaks whatever made it (a key, the wheel, the
    // button, its own action), after the change of the text for those that
    // keep a copy of it.
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent replaced(this, 0, oldText, text());
    replaced.setCursorPosition(cursorPosition());
    QAccessible::updateAccessibility(&replaced);
    QAccessibleValueChangeEvent changed(this, double(Value()));
    QAccessible::updateAccessibility(&changed);
}

void TAmountEdit::Undo()
{
    RestoreState(FUndo, FRedo);
}

void TAmountEdit::Redo()
{
    RestoreState(FRedo, FUndo);
}

void TAmountEdit::RestoreState(QList<TState> &from, QList<TState> &to)
{
    if (from.isEmpty())
        return;
    emit engaged();
    const TState target = from.takeLast();
    to.append({text(), cursorPosition()});
    ReplaceText(target.Text);
    setCursorPosition(target.Cursor);
    Rewrite();
}

void TAmountEdit::Paste()
{
    if (isReadOnly())
        return;
    // The number is read in the convention the pasted text shows and written
    // in the field's own; a text without one, or with one the calculator
    // cannot take, leaves the field as it was, as a rejected key does.
    const QString number = PastedAmount(QGuiApplication::clipboard()->text(), Settings());
    if (number.isEmpty() || !FitsCalculator(ReadAmount(TextAfterInsert(number), Settings()))) {
        Beep();
        return;
    }
    const TState before{text(), cursorPosition()};
    {
        // The rewrite follows here, once, whether or not the line edit
        // reports the insertion as an edit.
        const QScopedValueRollback<bool> busy(FBusy, true);
        insert(number);
    }
    if (FEventDepth > 0) {
        FEditPending = true;
        return;
    }
    UserChanged(before);
}

QString TAmountEdit::TextAfterInsert(const QString &inserted) const
{
    QString after = text();
    if (hasSelectedText())
        return after.replace(selectionStart(), selectedText().size(), inserted);
    return after.insert(cursorPosition(), inserted);
}

void TAmountEdit::ReplaceText(const QString &newText)
{
    // setText empties the line edit's own undo history; the field keeps its
    // own (FUndo), so that its rewrites never become steps of the user's undo.
    const QScopedValueRollback<bool> busy(FBusy, true);
    setText(newText);
}

bool TAmountEdit::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        return QLineEdit::event(event);
    if (FEventDepth == 0 && !FEditPending)
        FBeforeEvent = {text(), cursorPosition()};
    ++FEventDepth;
    const bool handled = QLineEdit::event(event);
    --FEventDepth;
    // The rewrite waits until the line edit has finished the change, so that
    // the text is never replaced under its feet.
    if (FEventDepth == 0 && FEditPending) {
        FEditPending = false;
        const TState before = FBeforeEvent;
        UserChanged(before);
    }
    return handled;
}

void TAmountEdit::TextEdited()
{
    if (FBusy)
        return;
    if (FEventDepth > 0) {
        FEditPending = true;
        return;
    }
    // Cut, paste, undo or a menu action called from outside any event of the
    // field: rewrite at once.
    const TState before = FBeforeEvent;
    UserChanged(before);
}

void TAmountEdit::UserChanged(const TState &before)
{
    emit engaged();
    Rewrite();
    if (text() != before.Text)
        RememberForUndo(before);
    FBeforeEvent = {text(), cursorPosition()};
}

void TAmountEdit::RememberForUndo(const TState &before)
{
    FUndo.append(before);
    if (FUndo.size() > UndoDepth)
        FUndo.removeFirst();
    FRedo.clear();
}

void TAmountEdit::Rewrite()
{
    if (FBusy)
        return;
    const QScopedValueRollback<bool> busy(FBusy, true);
    const int digits = DigitsBefore(text(), cursorPosition());
    const QString canonical = FormatAmount(Value(), Settings());
    if (canonical != text())
        setText(canonical);
    setCursorPosition(PositionBehindDigits(text(), digits));
    Notify();
}

void TAmountEdit::Notify()
{
    if (Value() == FLastValue)
        return;
    emit changed();
    FLastValue = Value();
}

void TAmountEdit::TypeCharacter(QChar typed)
{
    const TAmountKey key = ClassifyAmountKey(typed, text(), Settings());
    switch (key.Action) {
    case TAmountKey::Insert:
        insert(QString(key.Character));
        FEditPending = true;
        break;
    case TAmountKey::JumpBehindDecimal:
        setCursorPosition(int(text().indexOf(Settings().DecimalSeparator)) + 1);
        break;
    case TAmountKey::Reject: Beep(); break;
    }
}

void TAmountEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (event->matches(QKeySequence::Undo))
            Undo();
        else
            Redo();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Offered to the window (a default button would take it); the field
        // itself does nothing with it.
        event->ignore();
        return;
    default: break;
    }
    const QString typed = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool control =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // The keypad's decimal key writes "." or "," after the keyboard layout,
    // not after the regional settings; on an amount it means the decimal
    // mark either way.
    if ((event->modifiers() & Qt::KeypadModifier) && !control
        && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        TypeCharacter(Settings().DecimalSeparator);
        event->accept();
        return;
    }
    if (!typed.isEmpty() && typed.front().isPrint() && !control) {
        for (const QChar c : typed)
            TypeCharacter(c);
        event->accept();
        return;
    }
    // Backspace, Delete, caret movement, the clipboard keys, Escape.
    QLineEdit::keyPressEvent(event);
}

void TAmountEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text that an input method commits (dead keys, compose sequences, IMEs)
    // is typing too: it goes through the same key table as typed keys. The
    // line edit only shows the text being composed.
    const QString committed = event->commitString();
    if (committed.isEmpty() && event->replacementLength() == 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
    for (const QChar c : committed)
        TypeCharacter(c);
    event->accept();
}

void TAmountEdit::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A wheel message with no delta at all (touchpads send them as a scroll
    // begins and ends) is no step; a sideways one is not the field's.
    if (!hasFocus() || delta == 0) {
        QLineEdit::wheelEvent(event);
        return;
    }
    Step(delta > 0 ? 1 : -1);
    event->accept();
}

void TAmountEdit::focusInEvent(QFocusEvent *event)
{
    // The line edit selects everything when entered by keyboard and leaves
    // the caret where a click put it. That selection is not told apart: the
    // focus tells a screen reader the text is selected, and would otherwise
    // follow a reading of the same amount (controls/TAmountAccessible).
    {
        const QScopedValueRollback taking(FTakingFocus, true);
        QLineEdit::focusInEvent(event);
    }
}

void TAmountEdit::mousePressEvent(QMouseEvent *event)
{
    // Pointing into a field is choosing to work in it, even before an edit.
    emit engaged();
    QLineEdit::mousePressEvent(event);
}

void TAmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        SetValue(Value());
        FitText();
    }
}

void TAmountEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The standard menu, with undo and redo going through the field's own
    // history.
    QMenu *menu = createStandardContextMenu();
    // The line edit's own undo and redo actions are known by their
    // connections (their texts are translated); Qt has made them both with
    // and without member-function pointers.
    const auto takeOver = [this](QAction *action, void (QLineEdit::*slot)(), const char *name) {
        return QObject::disconnect(action, &QAction::triggered, this, slot)
               || QObject::disconnect(action, SIGNAL(triggered()), this, name);
    };
    for (QAction *action : menu->actions()) {
        if (takeOver(action, &QLineEdit::undo, SLOT(undo()))) {
            action->setEnabled(IsUndoAvailable());
            connect(action, &QAction::triggered, this, &TAmountEdit::Undo);
        } else if (takeOver(action, &QLineEdit::redo, SLOT(redo()))) {
            action->setEnabled(IsRedoAvailable());
            connect(action, &QAction::triggered, this, &TAmountEdit::Redo);
        } else if (takeOver(action, &QLineEdit::paste, SLOT(paste()))) {
            connect(action, &QAction::triggered, this, &TAmountEdit::Paste);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TAmountEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    PlaceSpinButton();
    FitText();
}

void TAmountEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A font from outside (the window's, or setFont) is the one the text
    // comes in while it fits; the fitting's own smaller fonts are not.
    if (event->type() == QEvent::FontChange && !FFitting) {
        FBaseFont = font();
        FitText();
    }
}

void TAmountEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    FShown = true;
}

void TAmountEdit::PlaceSpinButton()
{
    // A square as high as the inner area, at its right end; the text area
    // ends where the button begins.
    const int side = qMax(height() - 2 * BorderWidth, 0);
    const int left = width() - BorderWidth - side;
    FSpinButton->setGeometry(left, BorderWidth, side, side);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    setTextMargins(0, 0, qMax(width() - frame - left, 0), 0);
}

QRect TAmountEdit::TextArea() const
{
    // Where the line edit lays its text out: the style's contents rectangle
    // less the text margins (the up/down button's room) and its own margin.
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    return area.adjusted(LineEditMargin, 0, -LineEditMargin, 0);
}

bool TAmountEdit::Fits(const QFont &font) const
{
    // The line edit's own rule: it scrolls unless the text and one pixel
    // behind it, where the caret stands, fit the text area.
    const qreal width = QFontMetricsF(font, this).horizontalAdvance(text());
    return qRound(width) + 1 <= TextArea().width();
}

void TAmountEdit::FitText()
{
    // Like a calculator's display: the text keeps the field's font while it
    // fits, and then takes the largest of a few sizes that fits, down to the
    // floor, and then the widest of a few narrower widths at the floor's
    // height: the font changes once every few digits, not with each one.
    // Every keystroke comes here, and nearly every amount fits in the
    // field's own font: a smaller band is made only when the one before it
    // does not fit.
    QFont fitted = FBaseFont;
    bool fits = Fits(fitted);
    if (!fits) {
        const int base = QFontInfo(FBaseFont).pixelSize();
        const int first = qMax(qRound(base * 0.85), FloorPixelSize);
        const int second = qMax(qRound(base * 0.72), FloorPixelSize);
        const std::pair<int, int> bands[] = {{first, QFont::Unstretched},
                                             {second, QFont::Unstretched},
                                             {FloorPixelSize, QFont::Unstretched},
                                             {FloorPixelSize, CondensedStretches[0]},
                                             {FloorPixelSize, CondensedStretches[1]},
                                             {LastPixelSize, LastStretch}};
        std::pair<int, int> tried{base, QFont::Unstretched};
        for (const auto &[size, stretch] : bands) {
            const std::pair<int, int> band{qMin(size, base), stretch};
            if (band == tried)
                continue;
            tried = band;
            fitted = FBaseFont;
            fitted.setPixelSize(band.first);
            fitted.setStretch(band.second);
            if ((fits = Fits(fitted)))
                break;
        }
    }
    if (fitted != font()) {
        const QScopedValueRollback<bool> fitting(FFitting, true);
        setFont(fitted);
    }
    // Past the last band, a field the user is not typing in shows the start
    // of its amount, the leading digits that say how large it is; the field
    // being typed in keeps its caret in view and marks the hidden start.
    if (!fits && !hasFocus() && cursorPosition() != 0)
        setCursorPosition(0);
}

qreal TAmountEdit::TextStartX() const
{
    // cursorRect() reaches 5 pixels left of the caret; the caret stands the
    // text's width before it to the right of where the text begins.
    const qreal caret = cursorRect().left() + 5;
    return caret - QFontMetricsF(font(), this).horizontalAdvance(text().left(cursorPosition()));
}

QRect TAmountEdit::CharacterRect(int position) const
{
    const QString all = text();
    if (position < 0 || position >= all.size())
        return {};
    const QFontMetricsF metrics(font(), this);
    const qreal left = TextStartX() + metrics.horizontalAdvance(all.left(position));
    const qreal width = metrics.horizontalAdvance(all.mid(position, 1));
    const QRect area = TextArea();
    return QRectF(left, area.top(), width, area.height()).toAlignedRect();
}

bool TAmountEdit::StartHidden() const
{
    return TextStartX() < TextArea().left() - 0.5;
}

bool TAmountEdit::EndHidden() const
{
    const qreal end = TextStartX() + QFontMetricsF(font(), this).horizontalAdvance(text());
    return end > TextArea().right() + 1.5;
}

bool TAmountEdit::IsCut(int position, bool visibleBefore) const
{
    // Where a mark may end: never inside a digit group, so that the digits
    // left in view never read as a smaller number. A mark over the start
    // uncovers a whole group (behind a thousands separator), the decimals or
    // an exponent; a mark over the end covers a thousands separator and all
    // behind it, or the decimals. In an exponent form the mark over the end
    // carries the exponent (EndMarkText), which says how large the amount
    // is, and covers the mantissa's last decimals.
    const QString all = text();
    if (position <= 0 || position >= all.size())
        return true;
    const int exponent = int(all.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive));
    const QChar at = all.at(position);
    const QChar thousands = Settings().ThousandSeparator;
    const bool decimal = at == Settings().DecimalSeparator;
    if (visibleBefore && exponent >= 0) {
        const int point = int(all.indexOf(Settings().DecimalSeparator));
        return position >= (point >= 0 ? point : exponent) && position <= exponent;
    }
    if (visibleBefore)
        return decimal || (!thousands.isNull() && at == thousands);
    return decimal || position == exponent
           || (exponent < 0 && !thousands.isNull() && all.at(position - 1) == thousands);
}

QString TAmountEdit::EndMarkText() const
{
    const QString all = text();
    const qsizetype exponent = all.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    return exponent < 0 ? QString() : all.mid(exponent);
}

qreal TAmountEdit::MarkWidth() const
{
    // Three dots, as far apart as the digits' thin strokes, and a pixel of
    // room on either side.
    return 3 * QFontMetricsF(font(), this).horizontalAdvance(QLatin1Char('0')) * 0.5 + 3;
}

QList<QRect> TAmountEdit::Marks() const
{
    // A mark covers the side that is scrolled out of view, from the edge of
    // the text area to the first (or after the last) place where the text
    // may be cut (IsCut) that leaves it room, so that no character is cut in
    // half under it and no digit group in part.
    QList<QRect> marks;
    const bool startHidden = StartHidden();
    const bool endHidden = EndHidden();
    if (!startHidden && !endHidden)
        return marks;
    const QRect area = TextArea();
    const QFontMetricsF metrics(font(), this);
    const int width = qCeil(MarkWidth());
    const qreal start = TextStartX();
    const QString all = text();
    const int outerLeft = area.left() - LineEditMargin;
    const int outerRight = area.right() + LineEditMargin + 1;
    int startMarkEnd = outerLeft;
    if (startHidden) {
        int right = outerRight;
        for (int i = 0; i <= all.size(); ++i) {
            const qreal x = start + metrics.horizontalAdvance(all.left(i));
            if (x >= outerLeft + width && IsCut(i, false)) {
                right = qMin(qFloor(x), outerRight);
                break;
            }
        }
        startMarkEnd = right;
        marks.append(QRect(QPoint(outerLeft, area.top()), QPoint(right - 1, area.bottom())));
    }
    if (endHidden) {
        const int exponentWidth = qCeil(metrics.horizontalAdvance(EndMarkText()));
        int left = startMarkEnd;
        for (int i = int(all.size()); i >= 0; --i) {
            const qreal x = start + metrics.horizontalAdvance(all.left(i));
            if (x <= outerRight - width - exponentWidth && IsCut(i, true)) {
                // The pixel where the digit before ends stays: a narrowed
                // digit's ink reaches a little past its advance, into the
                // separator the mark covers. Between two digits (an
                // exponent form's decimals) the mark takes the nearer pixel.
                const bool separator = !all.at(i).isDigit();
                left = i == 0 ? startMarkEnd
                              : qMax(separator ? qFloor(x) + 1 : qRound(x), startMarkEnd);
                break;
            }
        }
        if (left < outerRight)
            marks.append(QRect(QPoint(left, area.top()), QPoint(outerRight - 1, area.bottom())));
    }
    return marks;
}

void TAmountEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const QList<QRect> marks = Marks();
    if (marks.isEmpty())
        return;
    // Over each side that is scrolled out of view, a shaded box with three
    // dots at the digits' middle height, so that a cut amount never passes
    // for a whole one and the mark never for a decimal or thousands
    // separator, which stand on the baseline. The caret, where it stands
    // under a mark, is drawn again over it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font(), this);
    const QRect area = TextArea();
    // The line edit centres the font's line in the text area.
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    const qreal middle = baseline - metrics.capHeight() / 2;
    const qreal gap = metrics.horizontalAdvance(QLatin1Char('0')) * 0.5;
    const qreal radius = qMax(metrics.lineWidth() * 0.75, 0.75);
    QColor shade = palette().color(QPalette::Text);
    shade.setAlphaF(0.12);
    for (const QRect &box : marks) {
        // The mark over the end of an exponent form ends in the exponent,
        // outside the shade.
        const bool end = box.right() >= area.right();
        const QString exponent = end ? EndMarkText() : QString();
        const qreal exponentWidth = metrics.horizontalAdvance(exponent);
        painter.fillRect(box, palette().brush(QPalette::Base));
        const QRectF band(box.left() + 0.5, middle - metrics.capHeight() * 0.75,
                          box.width() - 1 - exponentWidth, metrics.capHeight() * 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(band, 2, 2);
        painter.setBrush(palette().color(QPalette::Text));
        const qreal centre = box.left() + (box.width() - 1 - exponentWidth) / 2.0 + 0.5;
        for (const int dot : {-1, 0, 1})
            painter.drawEllipse(QPointF(centre + dot * gap, middle), radius, radius);
        if (!exponent.isEmpty()) {
            painter.setFont(font());
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(QPointF(box.right() + 1 - exponentWidth, baseline), exponent);
        }
    }
    if (hasFocus()) {
        const QRect caret = cursorRect();
        const int x = caret.left() + 5;
        for (const QRect &box : marks)
            if (x >= box.left() && x <= box.right())
                painter.fillRect(QRect(x, caret.top(), 1, caret.height()),
                                 palette().color(QPalette::Text));
    }
}
