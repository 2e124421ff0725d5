#pragma once

#include <QImage>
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
    void SetPicture(const QImage &picture);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage FPicture;
};
