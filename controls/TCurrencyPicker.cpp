#include "controls/TCurrencyPicker.h"

// Provisional: a plain combo box with the picker's operations, until the
// picker's own drawing and typed search are in place.

namespace {
constexpr int ImageIndexRole = Qt::UserRole + 1;
}

TCurrencyPicker::TCurrencyPicker(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] { emit changed(); });
}

void TCurrencyPicker::SetImages(const QList<QPixmap> *images)
{
    FImages = images;
}

int TCurrencyPicker::AddEntry()
{
    const QSignalBlocker blocker(this);
    addItem(QString());
    return count() - 1;
}

void TCurrencyPicker::SetEntryText(int position, const QString &text)
{
    setItemText(position, text);
}

void TCurrencyPicker::SetEntryImageIndex(int position, int imageIndex)
{
    setItemData(position, imageIndex, ImageIndexRole);
    if (FImages && imageIndex >= 0 && imageIndex < FImages->size())
        setItemIcon(position, FImages->at(imageIndex));
}

QString TCurrencyPicker::EntryText(int position) const
{
    return itemText(position);
}

int TCurrencyPicker::EntryImageIndex(int position) const
{
    return itemData(position, ImageIndexRole).toInt();
}

void TCurrencyPicker::SetSelection(int position)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(position);
}

int TCurrencyPicker::Selection() const
{
    return currentIndex();
}
