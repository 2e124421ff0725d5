#pragma once

#include "controls/TPickerModel.h"

#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>

// Draws a currency picker's entries in its open list: the coin on the
// window colour, then the text, highlighted when the entry is selected.
// The closed box draws its chosen entry through PaintEntry as well.
class TPickerDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Where an entry keeps the index of its coin in the image list.
    static constexpr int ImageIndexRole = TPickerModel::ImageIndexRole;
    static constexpr int CoinSize = 24;

    explicit TPickerDelegate(QObject *parent = nullptr);

    // The image list the entries' picture indexes point into (shared with
    // whoever else holds it).
    void SetImages(const QList<QPixmap> &images) { FImages = images; }
    const QPixmap *Coin(int imageIndex) const;

    // How wide an entry whose text is textWidth wide is drawn.
    static int EntryWidth(int textWidth) { return 36 + textWidth; }

    // The larger of the font's cell height plus 4 and the coin's height.
    static int EntryHeight(const QFont &font);

    // Draws one entry into rect (left L, top T, bottom B): the window colour,
    // the coin at L+2, the text from L+32 on a field from L+30 to
    // L+36+text width, highlighted and framed when selected. An "&" is drawn
    // as itself. coin may be null.
    static void PaintEntry(QPainter &painter, const QRect &rect, const QPixmap *coin,
                           const QString &text, bool selected, const QPalette &palette,
                           QPalette::ColorGroup group, const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QList<QPixmap> FImages;
};
