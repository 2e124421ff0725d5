/*
 * Shows the answer to a search in a picker's open list and makes it known to screen readers. The
 * results model holds only positions into the picker's own model and passes a matching row's data
 * through from there; note rows come after the matches. The search line paints the text it was
 * last given and announces its change, while the notice waits for a pause before it appears with
 * its message as its name. One factory, which both widgets' constructors install, makes their
 * accessible interfaces.
 */
#include "controls/TPickerSearch.h"

#include "controls/TPickerDelegate.h"
#include "controls/TPickerModel.h"
#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// A notification whose name is its message: a screen reader speaks it
// when it appears.
class TSearchNoticeAccessible : public QAccessibleWidget
{
public:
    explicit TSearchNoticeAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }
};

// The search line, read as the label it is.
class TSearchLineAccessible : public QAccessibleWidget
{
public:
    explicit TSearchLineAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The name is read from the widget on request, so it cannot lag behind the text SetText
        // stored last.
        if (t == QAccessible::Name)
            return static_cast<const TPickerSearchLine *>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *SearchFactory(const QString &, QObject *object)
{
    if (auto *notice = qobject_cast<TSearchNotice *>(object))
        return new TSearchNoticeAccessible(notice);
    if (auto *line = qobject_cast<TPickerSearchLine *>(object))
        return new TSearchLineAccessible(line);
    // Null leaves any other object to Qt's remaining factories.
    return nullptr;
}

} // namespace

TPickerResults::TPickerResults(const TPickerModel *entries, QObject *parent)
    : QAbstractListModel(parent), FEntries(entries)
{
}

void TPickerResults::SetResults(QList<int> positions, QStringList notes)
{
    beginResetModel();
    FPositions = std::move(positions);
    FNotes = std::move(notes);
    endResetModel();
}

int TPickerResults::EntryAt(int row) const
{
    return row >= 0 && row < FPositions.size() ? FPositions[row] : -1;
}

int TPickerResults::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FPositions.size() + FNotes.size());
}

QVariant TPickerResults::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int position = EntryAt(index.row());
    if (position >= 0)
        return FEntries->data(FEntries->index(position), role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    // Notes follow the matches, so the number of matches comes off the row first: with no match
    // and two notes, row 1 is FNotes[1 - 0].
    case Qt::AccessibleTextRole: return FNotes[index.row() - FPositions.size()];
    case TPickerModel::ImageIndexRole: return -1;
    default: return {};
    }
}

Qt::ItemFlags TPickerResults::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return EntryAt(index.row()) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TPickerSearchLine::TPickerSearchLine(QWidget *parent) : QWidget(parent)
{
    InstallFactoryOnce<&SearchFactory>();
    setObjectName(QStringLiteral("PickerSearchLine"));
    setFocusPolicy(Qt::NoFocus);
    // Ignored keeps a long search text from widening the list's window; the height is held to that
    // of sizeHint().
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ForgetOtherInterface<TSearchLineAccessible>(this);
}

void TPickerSearchLine::SetText(const QString &text)
{
    if (text == FText)
        return;
    FText = text;
    update();
    if (QAccessible::isActive()) {
        // FText is stored by now: a reader that asks for the name on this event gets the new text.
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QSize TPickerSearchLine::sizeHint() const
{
    // One entry high, and the rule below it.
    return QSize(TPickerDelegate::EntryWidth(fontMetrics().horizontalAdvance(FText)),
                 TPickerDelegate::EntryHeight(font()) + 1);
}

void TPickerSearchLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(rect(), palette().color(group, QPalette::Base));
    const int line = TPickerDelegate::EntryHeight(font());
    // A magnifying glass where the entries show their coins, drawn at the
    // screen's own density.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(group, QPalette::Text), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The circle reaches 5.5 above the centre and the handle 8.5 below it, so lifting the centre
    // by 1.5 puts the whole glass in the middle of the line. The handle ends at x = 21, clear of
    // the text at 32.
    const QPointF centre(12.5, line / 2.0 - 1.5);
    painter.drawEllipse(centre, 5.5, 5.5);
    pen.setWidthF(2.5);
    painter.setPen(pen);
    painter.drawLine(centre + QPointF(4.2, 4.2), centre + QPointF(8.5, 8.5));
    painter.restore();
    painter.setFont(font());
    painter.setPen(palette().color(group, QPalette::Text));
    painter.drawText(QRect(32, 0, width() - 32, line),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette().color(group, QPalette::Mid));
}

TSearchNotice::TSearchNotice(QWidget *parent) : QWidget(parent)
{
    InstallFactoryOnce<&SearchFactory>();
    setObjectName(QStringLiteral("PickerSearchNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    // A child hidden explicitly stays hidden when its parent is shown, so only Appear brings the
    // notice up.
    hide();
    ForgetOtherInterface<TSearchNoticeAccessible>(this);
    FPause.setSingleShot(true);
    FPause.setInterval(Pause);
    connect(&FPause, &QTimer::timeout, this, &TSearchNotice::Appear);
}

void TSearchNotice::Say(const QString &message)
{
    FMessage = message;
    if (message.isEmpty()) {
        FPause.stop();
        hide();
        return;
    }
    // Starting a running timer begins its wait again: messages at 0 and 200 ms give one notice,
    // the second, at 500 ms.
    FPause.start();
}

void TSearchNotice::Appear()
{
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    // The notice may still be showing from the last message; only a hidden widget can appear
    // again, and it must carry the new name when it does.
    hide();
    setAccessibleName(FMessage);
    show();
}
