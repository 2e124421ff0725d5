#include "about/Unit3.h"

#include "app/Edition.h"
#include "online/CMSysUtils.h"

#include <QLabel>
#include <QPushButton>

// Provisional: the texts and the link, without the final layout.

TForm3::TForm3(const QString &homePage, QWidget *parent) : QDialog(parent), FHomePage(homePage)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromLatin1(AboutCaption));
    setFixedSize(440, 131);
    Label8 = new QLabel(this);
    Label8->setGeometry(72, 32, 337, 33);
    Label8->setWordWrap(true);
    url_harthorne = new QLabel(this);
    url_harthorne->setGeometry(249, 48, 158, 16);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(168, 95, 120, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
}

void TForm3::FormShow()
{
    Label8->setText(Edition().AboutText);
    url_harthorne->setText(FHomePage);
}

void TForm3::url_programClick(QObject *sender)
{
    const auto *label = qobject_cast<QLabel *>(sender);
    ShellOpen(label ? label->text() : FHomePage);
}

void TForm3::BitBtn1Click(QObject *)
{
    accept();
}

void TForm3::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}
