#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A picture control that holds an image the program may paint on, sizes
// itself to it, and reports clicks.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    // The picture; painting on it and calling update() shows the change.
    QImage &Picture() { return FPicture; }
    const QImage &Picture() const { return FPicture; }
    // The control takes the picture's size. `shown`, when given, is the same
    // picture drawn for the screen's density: it is what the control shows
    // until something is painted on the picture.
    void SetPicture(const QImage &picture, const QPixmap &shown = QPixmap());

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage FPicture;
    QPixmap FShown;
    qint64 FShownKey = 0; // the picture's cache key when FShown was given
};
