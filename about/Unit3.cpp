#include "about/Unit3.h"

#include "about/U_Hyperlink.h"
#include "controls/U_Accessible.h"
#include "controls/U_Dialogs.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "online/CMSysUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// Wine's Tahoma, which Debian's fonts-wine lays outside the font
// configuration's folders (the package recommends fonts-wine).
constexpr const char *WineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// The window's face. Its layout was drawn in MS Sans Serif 8 pt (13-pixel
// cells), a bitmap face that free systems lack and whose faces in its
// place set the note 20 to 40 % wider, so that it wraps. Measured against
// Wine's copy of that face (the English note 295 pixels wide, the German
// one 312), Wine's Tahoma at 11 pixels sets them at 301 and 319 and scales
// on dense screens; Liberation Sans at 11 pixels, where that is missing,
// at 305 and 321. The file is read once, the first time the window shows,
// so that a start that never opens it does not pay for it.
QFont AboutFont()
{
    static const QString family = [] {
        if (QFileInfo(QString::fromLatin1(WineTahoma)).isFile()) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(WineTahoma));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.front();
        }
        return QStringLiteral("Liberation Sans");
    }();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

// The home-page link: a label that shows the focus frame around its text
// when the keyboard has brought it there.
class TLinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        const int width = qMin(fontMetrics().horizontalAdvance(text()) + 4, this->width());
        frame.rect = QStyle::alignedRect(layoutDirection(), alignment(),
                                         QSize(width, fontMetrics().height() + 2), rect());
        frame.backgroundColor = palette().color(QPalette::Window);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
};

} // namespace

TForm3::TForm3(const QString &homePage, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FHomePage(homePage)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromLatin1(AboutCaption));
    setModal(true);
    setSizeGripEnabled(false);
    CreateControls();
}

void TForm3::CreateControls()
{
    setFixedSize(440, 147);
    // The face is set on the first show (ShowFonts).
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(AboutLogoPicture());
    Image2->move(16, 24);
    Image2->adjustSize();

    // The design text is the German note; FormShow puts the edition's in.
    Label8 = new QLabel(GermanEdition().AboutText, this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(72, 32, 337, 33);
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label8->setWordWrap(true);

    url_harthorne = NewLink(QStringLiteral("url_harthorne"), QString());
    url_harthorne->setGeometry(249, 48, 158, 16);
    url_harthorne->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Below the note, in the room above the button: "Rates: <bank> and <UN>".
    const TEditionTexts &edition = Edition();
    const QString before = edition.RateSources.section(QStringLiteral("%1"), 0, 0);
    const QString between =
        edition.RateSources.section(QStringLiteral("%1"), 1).section(QStringLiteral("%2"), 0, 0);
    lab_sources = new QLabel(before.trimmed(), this);
    lab_sources->setObjectName(QStringLiteral("lab_sources"));
    url_ecb = NewLink(QStringLiteral("url_ecb"), QString::fromLatin1(CentralBankPage));
    url_ecb->setText(edition.CentralBankName);
    lab_sources_and = new QLabel(between.trimmed(), this);
    lab_sources_and->setObjectName(QStringLiteral("lab_sources_and"));
    url_un = NewLink(QStringLiteral("url_un"), QString::fromLatin1(WorldRatesPage));
    url_un->setText(edition.WorldSourceName);
    LayOutSources();
    // Below them, what the rate details offer and how to reach them.
    lab_keys = new QLabel(edition.AboutKeys, this);
    lab_keys->setObjectName(QStringLiteral("lab_keys"));
    lab_keys->setGeometry(72, 88, 360, 16);

    // The platform's OK button: its own word for OK and its check mark, which
    // comes with the first show (ShowButtonIcon).
    BitBtn1 = new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(168, 111, 120, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Guarded([this] { BitBtn1Click(BitBtn1); }); });

    MarkAsLink(url_harthorne, [this] { Guarded([this] { url_programClick(url_harthorne); }); });
    Describe(url_harthorne,
             {edition.HomePageLink.Name, edition.HomePageLink.Description.arg(FHomePage)});
    for (QLabel *link : {url_ecb, url_un}) {
        MarkAsLink(link, [this, link] { Guarded([this, link] { url_sourceClick(link); }); });
        Describe(link, {link->text(), edition.HomePageLink.Description.arg(
                                          link->property("address").toString())});
    }
    Describe(BitBtn1, edition.OkButton);
    // Tab goes from the home page to the sources, then to the button.
    setTabOrder(url_harthorne, url_ecb);
    setTabOrder(url_ecb, url_un);
    setTabOrder(url_un, BitBtn1);
}

QLabel *TForm3::NewLink(const QString &name, const QString &address)
{
    QLabel *link = new TLinkLabel(this);
    link->setObjectName(name);
    link->setProperty("address", address);
    link->setTextFormat(Qt::PlainText);
    link->setCursor(Qt::PointingHandCursor);
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link->setPalette(blue);
    link->installEventFilter(this);
    // Reached by Tab before the OK button, and followed with Enter or Space.
    link->setFocusPolicy(Qt::StrongFocus);
    return link;
}

void TForm3::LayOutSources()
{
    // One line from the note's left edge, each piece as wide as its text in
    // the face it has now, so that it stays whole in either edition.
    int left = 72;
    for (QLabel *piece : {lab_sources, url_ecb, lab_sources_and, url_un}) {
        const int width = piece->fontMetrics().horizontalAdvance(piece->text()) + 4;
        piece->setGeometry(left, 72, width, 16);
        left += width + piece->fontMetrics().horizontalAdvance(QLatin1Char(' ')) - 4;
    }
}

void TForm3::url_sourceClick(QObject *sender)
{
    if (const auto *label = qobject_cast<const QLabel *>(sender))
        ShellOpen(HyperlinkAddress(label->property("address").toString()));
}

void TForm3::FormShow()
{
    Label8->setText(Edition().AboutText);
    url_harthorne->setText(FHomePage);
}

void TForm3::url_programClick(QObject *sender)
{
    const auto *label = qobject_cast<const QLabel *>(sender);
    // The result is not looked at: the program goes on whether a browser
    // opened or not.
    ShellOpen(HyperlinkAddress(label ? label->text() : FHomePage));
}

void TForm3::BitBtn1Click(QObject *)
{
    // Ends the modal loop and hides the window; it is kept for the next show.
    accept();
}

void TForm3::ShowButtonIcon()
{
    // Qt's OK picture is a return arrow; the apply picture is the check
    // mark. Reading the style's pictures loads every image-format plugin,
    // which a start that never opens this window should not pay for.
    if (BitBtn1->icon().isNull())
        BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton, nullptr, this));
}

void TForm3::ShowFonts()
{
    if (FFontsShown)
        return;
    FFontsShown = true;
    const QFont face = AboutFont();
    setFont(face);
    Label8->setFont(face);
    lab_sources->setFont(face);
    lab_sources_and->setFont(face);
    QFont link = face;
    link.setUnderline(true);
    for (QLabel *label : {url_harthorne, url_ecb, url_un})
        label->setFont(link);
    LayOutSources();
}

void TForm3::showEvent(QShowEvent *event)
{
    ShowFonts();
    ShowButtonIcon();
    // Enter closes the window, as the default button's; Tab goes on to the
    // link.
    BitBtn1->setFocus(Qt::ActiveWindowFocusReason);
    Guarded([this] { FormShow(); });
    CentreOverOwner();
    QDialog::showEvent(event);
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    const bool home = watched == url_harthorne;
    if (!home && watched != url_ecb && watched != url_un)
        return QDialog::eventFilter(watched, event);
    const auto follow = [this, home, watched] {
        Guarded([this, home, watched] {
            if (home)
                url_programClick(watched);
            else
                url_sourceClick(watched);
        });
    };
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            follow();
            return true;
        }
    }
    // A click is a press and a release of the left button over the link.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *label = static_cast<QLabel *>(watched);
        if (mouse->button() == Qt::LeftButton
            && label->rect().contains(mouse->position().toPoint())) {
            follow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::CentreOverOwner()
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
}
