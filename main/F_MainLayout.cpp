// The main window's design: its controls where the layout puts them, what
// a screen reader says of each, and which handler each event runs.
#include "main/F_Main.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/TResultNotice.h"
#include "controls/TSpinButton.h"
#include "controls/U_Accessible.h"
#include "controls/U_Dialogs.h"
#include "controls/U_Fonts.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "data/U_Data.h"

#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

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

    lab_update = new QLabel(QString::fromLatin1(DesignUpdateCaption), this);
    lab_update->setObjectName(QStringLiteral("lab_update"));
    lab_update->setFont(WindowFont());
    QPalette grey = lab_update->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lab_update->setPalette(grey);
    // On the window's button-face background a label would take ButtonText
    // for its letters and ignore the grey.
    lab_update->setForegroundRole(QPalette::WindowText);
    lab_update->move(8, 210);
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
    ed1->setFocus();
    DescribeControls();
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
    MarkAsFrame(this);
    MarkAsLink(Image4, [this] { Guarded([this] { Image4Click(Image4); }); });
    Describe(Image4, edition.Banner);
    // The outcome of a check the user asked for is heard once, as it ends.
    FCheckNotice = new TResultNotice(this);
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
    // The about button takes no focus (Tab keeps to the four controls), so
    // the desktop's help key reaches it from anywhere in the window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this,
            [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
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
    }
}
