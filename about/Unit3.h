#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: the maker's note and a link to its home page. Created
// hidden at start-up and shown modally by the main window's about button.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(const QString &homePage, QWidget *parent = nullptr);

    QLabel *Image2 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *url_harthorne = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void FormShow();
    void url_programClick(QObject *sender);
    void BitBtn1Click(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FHomePage;
};
