#include "controls/TImage.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget *parent) : QWidget(parent)
{
}

void TImage::SetPicture(const QImage &picture, const QPixmap &shown)
{
    FPicture = picture;
    FShown = shown;
    FShownKey = FPicture.cacheKey();
    resize(FPicture.deviceIndependentSize().toSize());
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painting on the picture changes its cache key: from then on the
    // picture itself is shown.
    if (!FShown.isNull() && FPicture.cacheKey() == FShownKey)
        painter.drawPixmap(0, 0, FShown);
    else
        painter.drawImage(0, 0, FPicture);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
