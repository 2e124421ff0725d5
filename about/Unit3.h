#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: the maker's note and a link to its home page. Created
// hidden at start-up and shown modally by the main window's about button;
// closing it only hides it, so that the next click shows it again.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(const QString &homePage, QWidget *parent = nullptr);

    // The controls, by their design names.
    QLabel *Image2 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *url_harthorne = nullptr;
    // The credit of the rates' sources: a line of text with a link to each
    // publisher's page.
    QLabel *lab_sources = nullptr;
    QLabel *url_ecb = nullptr;
    QLabel *lab_sources_and = nullptr;
    QLabel *lab_keys = nullptr; // the rate details' and the check's keys
    QLabel *url_un = nullptr;
    QPushButton *BitBtn1 = nullptr;

    // Event handlers, named after control and event.
    void FormShow();
    void url_programClick(QObject *sender);
    void url_sourceClick(QObject *sender);
    void BitBtn1Click(QObject *sender);

    QString HomePage() const { return FHomePage; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ShowButtonIcon();
    void ShowFonts(); // the window's face, chosen and loaded on the first show
    void LayOutSources();
    QLabel *NewLink(const QString &name, const QString &address);
    void CentreOverOwner();

    QString FHomePage;
    bool FFontsShown = false;
};
