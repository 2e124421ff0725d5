// The main window's design: its controls where the layout puts them, what
// a screen reader says of each, and which handler each event runs.
#include "main/F_Main.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/TResultNotice.h"
#include "controls/TSpinButton.h"
#include "controls/U_Accessible.h"
#include "controls/U_Colours.h"
#include "controls/U_Dialogs.h"
#include "controls/U_Fonts.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "data/U_Data.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

// How long after the window first shows the rates' age is said: a screen
// reader has read the window's title and the focused field by then.
constexpr int AgeNoticePause = 1500;

// Where the update label's one line begins.
constexpr QPoint UpdateLabelPlace(8, 210);

// The update label: a click on it, or Enter while Tab has brought the focus
// there, opens the rate details. A click leaves the focus where it was, so
// that the amount typed stays the one converted from.
//
// A label that takes the focus builds a rich-text control for its text when
// it is polished or given a text (QLabel does so for any focus policy but
// none): a text document and its layout, which cost the start more than the
// whole rest of this window's controls. This one's text is plain and it
// draws its own focus frame, so it takes its text, and its polish, as a
// label without the focus, and takes the focus all the same.
class TUpdateLabel : public QLabel
{
public:
    TUpdateLabel(const QString &text, QWidget *parent) : QLabel(parent)
    {
        SetText(text);
        setCursor(Qt::PointingHandCursor);
    }

    void SetText(const QString &text)
    {
        setFocusPolicy(Qt::NoFocus);
        setText(text);
        setFocusPolicy(Qt::TabFocus);
    }

    std::function<void()> Open;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Polish)
            return QLabel::event(event);
        setFocusPolicy(Qt::NoFocus);
        const bool done = QLabel::event(event);
        setFocusPolicy(Qt::TabFocus);
        return done;
    }

    // The focus comes and goes without the control a label would make for
    // its selection: the frame below shows it.
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && Open) {
            Open();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Open) {
            Open();
            return;
        }
        QLabel::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.backgroundColor = palette().color(QPalette::Window);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
};

} // namespace

void TForm2::CreateControls()
{
    setFixedSize(574, 228);
    move(0, 0);
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(BannerFramePicture());
    Image3->setGeometry(48, 8, 476, 68);

    Image4 = new TImage(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->move(52, 12);
    Image4->SetPicture(BannerPlaceholderPicture(), BannerPlaceholderPixmap());
    Image4->setCursor(Qt::PointingHandCursor);

    auto *update = new TUpdateLabel(QString::fromLatin1(DesignUpdateCaption), this);
    update->Open = [this] { Guarded([this] { lab_updateClick(lab_update); }); };
    lab_update = update;
    lab_update->setObjectName(QStringLiteral("lab_update"));
    lab_update->setFont(WindowFont());
    ShowRatesAge(false);
    // On the window's button-face background a label would take ButtonText
    // for its letters and ignore the grey.
    lab_update->setForegroundRole(QPalette::WindowText);
    lab_update->move(UpdateLabelPlace);
    lab_update->adjustSize();

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(LogoMarkIcon());
    SpeedButton1->setIconSize(QSize(40, 32));
    SpeedButton1->setGeometry(520, 180, 46, 41);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    const QFont arial = PixelFont(QStringLiteral("Arial"), 16);
    ed1 = new TAmountEdit(this);
    ed1->setObjectName(QStringLiteral("ed1"));
    ed1->setGeometry(112, 108, 100, 26);
    ed2 = new TAmountEdit(this);
    ed2->setObjectName(QStringLiteral("ed2"));
    ed2->setGeometry(112, 156, 100, 26);

    il_flags = CoinPictures();
    cur1 = new TCurrencyPicker(this);
    cur1->setObjectName(QStringLiteral("cur1"));
    cur1->setGeometry(224, 106, 240, 30);
    cur2 = new TCurrencyPicker(this);
    cur2->setObjectName(QStringLiteral("cur2"));
    cur2->setGeometry(224, 154, 240, 30);

    for (TAmountEdit *field : {ed1, ed2}) {
        field->setFont(arial);
        field->SetFormatSettings(FFormatSettings);
    }
    for (TCurrencyPicker *picker : {cur1, cur2}) {
        picker->setFont(arial);
        picker->SetImages(il_flags);
    }
    setTabOrder(ed1, ed2);
    setTabOrder(ed2, cur1);
    setTabOrder(cur1, cur2);
    // The update label is the last stop: Enter there opens the details.
    setTabOrder(cur2, lab_update);
    ed1->setFocus();
    DescribeControls();
}

void TForm2::FitUpdateLabel()
{
    const QString text = FUpdateNote.Text();
    lab_update->setWordWrap(false);
    auto *label = static_cast<TUpdateLabel *>(lab_update);
    label->SetText(text);
    // Read as a link that opens the details: its text, on one line, is its
    // name.
    lab_update->setAccessibleName(text);
    lab_update->adjustSize();
    const int oneLine = lab_update->height();
    const int room = SpeedButton1->x() - UpdateLabelPlace.x() - 4;
    if (lab_update->width() <= room) {
        lab_update->move(UpdateLabelPlace);
        return;
    }
    // Broken before the last of its notes that leaves the first line within
    // the room, so that no date or note is torn apart; wrapped where no
    // such break fits.
    const QFontMetrics metrics = lab_update->fontMetrics();
    qsizetype at = text.lastIndexOf(QStringLiteral(" \u00b7 "));
    while (at > 0 && metrics.horizontalAdvance(text.left(at)) > room)
        at = text.lastIndexOf(QStringLiteral(" \u00b7 "), at - 1);
    QString lines = text;
    if (at > 0) {
        lines = text.left(at) + QLatin1Char('\n') + text.mid(at + 1);
    }
    label->SetText(lines);
    lab_update->setWordWrap(true);
    const int height = lab_update->heightForWidth(room);
    lab_update->setGeometry(UpdateLabelPlace.x(), UpdateLabelPlace.y() + oneLine - height, room,
                            height);
}

void TForm2::ShowRatesAge(bool old)
{
    QPalette palette = lab_update->palette();
    palette.setColor(QPalette::WindowText,
                     old ? LegibleWarningColour(palette.color(backgroundRole()))
                         : QColor(128, 128, 128));
    lab_update->setPalette(palette);
}

void TForm2::DescribeControls()
{
    // The fields, the pickers and the pictures show no words of their own
    // that a screen reader could read out.
    const TEditionTexts &edition = Edition();
    Describe(ed1, edition.FirstAmount);
    Describe(ed2, edition.SecondAmount);
    // A screen reader in one field hears the other's result after a pause.
    for (auto [field, picker] : {std::pair{ed1, cur1}, std::pair{ed2, cur2}}) {
        MarkAsAmount(field);
        FResultNotices[field == ed1 ? 0 : 1] =
            AnnounceResult(field, [this, field = field, picker = picker] {
                // The amount and its currency's name ("185,310.00 Japanese Yen"),
                // and the update label's UN note when it is new since the last
                // notification: the label is not read out when it changes, and
                // a currency chosen at a UN rate is heard with the note's words
                // ("1,539.00 Argentine Peso. ARS: UN rate of 1 Nov 2026"), the
                // label's dots between them as ends of sentences.
                const QString code = GetPickedCode(picker->Selection());
                const QString name = GetCurrencyDescription(GetCurrencyIndex(code));
                QString message = field->text() + QLatin1Char(' ') + (name.isEmpty() ? code : name);
                const QString &note = FUpdateNote.WorldNote();
                if (note != std::exchange(FHeardWorldNote, note)) {
                    for (const QString &part : note.split(u'·', Qt::SkipEmptyParts))
                        if (!part.trimmed().isEmpty())
                            message += QStringLiteral(". ") + part.trimmed();
                }
                return message;
            });
    }
    for (TAmountEdit *field : {ed1, ed2}) {
        TSpinButton *buttons = field->SpinButton();
        MarkAsStepButtons(buttons, [buttons](int direction) {
            emit buttons->pressed();
            emit buttons->stepped(direction);
        });
        Describe(buttons, field == ed1 ? edition.FirstSteps : edition.SecondSteps);
    }
    MarkAsNamedChoice(cur1);
    MarkAsNamedChoice(cur2);
    Describe(cur1, edition.FirstCurrency);
    Describe(cur2, edition.SecondCurrency);
    Describe(SpeedButton1, edition.AboutButton);
    MarkAsModalButton(SpeedButton1,
                      [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
    FAgeNotice = new TNotice(this);
    MarkAsFrame(this);
    MarkAsLink(Image4, [this] { Guarded([this] { Image4Click(Image4); }); });
    Describe(Image4, edition.Banner);
    // A link whose name is the label's text (ShowUpdateDate keeps it) and
    // whose press opens the details.
    MarkAsLink(lab_update, [this] { Guarded([this] { lab_updateClick(lab_update); }); });
    lab_update->setAccessibleName(lab_update->text());
    lab_update->setAccessibleDescription(edition.UpdateLabel.Description);
    // The outcome of a check the user asked for is heard once, as it ends.
    FCheckNotice = new TNotice(this);
    FCheckNotice->setObjectName(QStringLiteral("CheckNotice"));
}

void TForm2::WireEvents()
{
    // Every handler runs behind Guarded: an error ends the handler and is
    // shown in the error box, and the program goes on.
    // A failed conversion also ends a held up/down button: its next step
    // would only fail again, box after box.
    auto change = [this] {
        if (!Guarded([this] { ed1Change(sender()); })) {
            for (TAmountEdit *field : {ed1, ed2})
                field->SpinButton()->EndPress();
        }
    };
    connect(ed1, &TAmountEdit::changed, this, change);
    connect(ed2, &TAmountEdit::changed, this, change);
    connect(cur1, &TCurrencyPicker::changed, this, change);
    connect(cur2, &TCurrencyPicker::changed, this, change);
    connect(ed1, &TAmountEdit::engaged, this, [this] { ed1Enter(ed1); });
    connect(ed2, &TAmountEdit::engaged, this, [this] { ed2Enter(ed2); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
    connect(Image4, &TImage::clicked, this, [this] { Guarded([this] { Image4Click(Image4); }); });
    // The about button takes no focus (Tab keeps to the four controls and
    // the update label), so the desktop's help key reaches it from anywhere
    // in the window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this,
            [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
    // F2 opens the rate details from anywhere in the window.
    auto *details = new QShortcut(QKeySequence(Qt::Key_F2), this);
    details->setContext(Qt::WindowShortcut);
    connect(details, &QShortcut::activated, this,
            [this] { Guarded([this] { lab_updateClick(lab_update); }); });
    // F5 checks for newer rates from anywhere in the window, as a browser
    // reloads.
    auto *check = new QShortcut(QKeySequence(Qt::Key_F5), this);
    check->setContext(Qt::WindowShortcut);
    connect(check, &QShortcut::activated, this, [this] { Guarded([this] { CheckNow(); }); });
    FAutoCheck.setSingleShot(true);
    connect(&FAutoCheck, &QTimer::timeout, this,
            [this] { Guarded([this] { StartCheck(false); }); });
}

void TForm2::changeEvent(QEvent *event)
{
    // The amount fields' separators follow the user's regional settings
    // when they change; the date formats stay those read at start. Each
    // field keeps its value in the new separators, so nothing converts. The
    // rate table keeps the edition's own separator.
    if (event->type() == QEvent::LocaleChange) {
        const TFormatSettings fresh = TFormatSettings::FromLocale(QLocale());
        FFormatSettings.DecimalSeparator = fresh.DecimalSeparator;
        FFormatSettings.ThousandSeparator = fresh.ThousandSeparator;
        for (TAmountEdit *field : {ed1, ed2})
            field->SetFormatSettings(FFormatSettings);
    }
    QWidget::changeEvent(event);
}

void TForm2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        ed1->setFocus(Qt::TabFocusReason);
        ed1->selectAll();
        // Once the window and its field have been read out, the age of
        // old rates is said once.
        if (FUpdateNote.Old())
            QTimer::singleShot(AgeNoticePause, this, [this] {
                if (!FUpdateNote.Old())
                    return;
                // The label's dots between its notes as ends of sentences,
                // as the result's notification says them.
                QStringList parts;
                for (const QString &part : lab_update->text().split(u'·', Qt::SkipEmptyParts))
                    if (!part.trimmed().isEmpty())
                        parts << part.trimmed();
                FAgeNotice->Say(parts.join(QStringLiteral(". ")));
            });
    }
}
