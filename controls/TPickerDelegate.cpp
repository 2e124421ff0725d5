#include "controls/TPickerDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

QPalette::ColorGroup GroupOf(QStyle::State state)
{
    // Disabled is tested first, so a disabled entry in an active window still gets the disabled
    // colours.
    if (!(state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

// A focus rectangle of every other pixel along rect's edge, in the checker
// phase of its top-left corner.
void DrawDottedFrame(QPainter &painter, const QRect &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(color);
    const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    auto dot = [&](int x, int y) {
        // In a frame 5 wide and 4 high the top row gets offsets 0, 2 and 4, the bottom row 1 and
        // 3.
        if ((x - left + y - top) % 2 == 0)
            painter.drawPoint(x, y);
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        dot(x, bottom);
    }
    // The corners belong to the rows above, so the sides leave them out.
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        dot(right, y);
    }
    painter.restore();
}

} // namespace

TPickerDelegate::TPickerDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

const QPixmap *TPickerDelegate::Coin(int imageIndex) const
{
    // An index outside the list, such as -1, means no picture. The pointer returned leads into
    // FImages and must not be kept beyond a change of that list.
    if (imageIndex < 0 || imageIndex >= FImages.size())
        return nullptr;
    return &FImages.at(imageIndex);
}

int TPickerDelegate::EntryHeight(const QFont &font)
{
    return qMax(QFontMetrics(font).height() + 4, CoinSize);
}

void TPickerDelegate::PaintEntry(QPainter &painter, const QRect &rect, const QPixmap *coin,
                                 const QString &text, bool selected, const QPalette &palette,
                                 QPalette::ColorGroup group, const QFont &font)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, palette.color(group, QPalette::Base));

    const int left = rect.left(), top = rect.top();
    if (coin && !coin->isNull())
        painter.drawPixmap(left + 2, top + (EntryHeight(font) - CoinSize) / 2, *coin);

    const QFontMetrics metrics(font);
    // A name longer than the closed box ends in "…" rather than in half a
    // letter ("VND Vietnamesischer Dor"); the list is wide enough for every
    // entry whole, and a screen reader reads the whole text either way.
    const int room = rect.right() - (left + 32) - 3;
    const QString shown = metrics.horizontalAdvance(text) <= room
                              ? text
                              : metrics.elidedText(text, Qt::ElideRight, qMax(room, 0));
    const int width = metrics.horizontalAdvance(shown);
    const QRect field(QPoint(left + 30, top + 1), QPoint(left + 36 + width - 1, rect.bottom() - 1));
    painter.fillRect(field, palette.color(group, selected ? QPalette::Highlight : QPalette::Base));

    painter.setFont(font);
    painter.setPen(palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect line(QPoint(left + 32, top), QPoint(rect.right(), rect.bottom()));
    // No Qt::TextShowMnemonic: an "&" is part of the text.
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (selected)
        DrawDottedFrame(painter, field, palette.color(group, QPalette::HighlightedText));
    painter.restore();
}

void TPickerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // A line that cannot be chosen (the open list's answer to a search that
    // found nothing) is drawn in the disabled text colour on the list's own.
    QPalette palette = option.palette;
    const QPalette::ColorGroup group = GroupOf(option.state);
    if (!(index.flags() & Qt::ItemIsEnabled) && option.widget && option.widget->isEnabled())
        palette.setColor(group, QPalette::Base,
                         option.palette.color(QPalette::Active, QPalette::Base));
    PaintEntry(*painter, option.rect, Coin(index.data(ImageIndexRole).toInt()),
               index.data(Qt::DisplayRole).toString(), option.state & QStyle::State_Selected,
               palette, group, option.font);
}

QSize TPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(EntryWidth(QFontMetrics(option.font).horizontalAdvance(text)),
                 EntryHeight(option.font));
}
