#include "main/F_Main.h"

#include "about/Unit3.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/TSpinButton.h"
#include "controls/U_Accessible.h"
#include "controls/U_Dialogs.h"
#include "controls/U_Fonts.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "core/U_DataFiles.h"
#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "data/U_Data.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"
#include "online/U_banner.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include <limits>
#include <new>
#include <utility>

TForm2::TForm2(const TMainOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      FOptions(options), FFormatSettings(TFormatSettings::FromLocale(QLocale()))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromLatin1(DesignCaption));
    CreateControls();
    WireEvents();
    Guarded([this] { FormCreate(); });
    // What the refresh announced while a box of the start-up was open is
    // taken in now that the start-up is over.
    FCreated = true;
    for (const auto &handler : std::exchange(FAnnouncedMeanwhile, {}))
        Announced(handler);
}

TForm2::~TForm2()
{
    FormDestroy();
}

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
        AnnounceResult(field, [field, picker] {
            return field->text() + QLatin1Char(' ') + picker->currentText();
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
    connect(ed1, &TAmountEdit::entered, this, [this] { ed1Enter(ed1); });
    connect(ed2, &TAmountEdit::entered, this, [this] { ed2Enter(ed2); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
    connect(Image4, &TImage::clicked, this, [this] { Guarded([this] { Image4Click(Image4); }); });
    // The about button takes no focus (Tab keeps to the four controls), so
    // the desktop's help key reaches it from anywhere in the window.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this,
            [this] { Guarded([this] { SpeedButton1Click(SpeedButton1); }); });
}

void TForm2::FormCreate()
{
    setWindowTitle(Edition().MainCaption);
    FRateList = std::make_unique<TRateList>();
    // A refresh that goes on behind the window announces every file it
    // replaces from here on, so the steps below read each file either
    // whole as it comes or before it comes, and then hear of it.
    RefreshOnlineData();
    // A folder, a pipe or a device of that name is no rate file either.
    if (!IsRegularFile(RateFileName()))
        ShowInformation(Edition().NoRatesMessage);
    else
        LoadRateFile();
    FFromSecond = false;
    ed1Change(this);
    ShowUpdateDate();
    DrawBannerFile();
}

void TForm2::FormDestroy()
{
    // A refresh still waiting for the network is stopped: its transfer
    // ends at once, a write under way is finished, and nothing more is
    // written or announced.
    FRefresh.reset();
    FRateList.reset();
}

TOnlineConfig TForm2::OnlineConfig() const
{
    return {FOptions.ServerUrl, ProgramFolder(), FOptions.ExecutablePath, FOptions.RatesUrl,
            FOptions.FolderWritable};
}

void TForm2::RefreshOnlineData()
{
    const TOnlineConfig config = OnlineConfig();
    const TInstant now = CurrentTime();
    if (!OnlineRefreshDue(config, now))
        return;
    const auto started = FOptions.Started.value_or(std::chrono::steady_clock::now());
    const bool ratesDue = RatesNeedRefresh(RateFileName(), now);
    // Both fetches share one deadline and run on the refresh's own thread;
    // a counter that is no number ends the banner's part there and is
    // reported here, if the start still waits for it.
    auto bannerError = std::make_shared<QString>();
    FRefresh = std::make_unique<TBackgroundRefresh>(
        FOptions.RefreshTime, FOptions.Download,
        [config, now, bannerError](TRefreshSession &session) {
            RefreshRates(config, now, session);
            try {
                RefreshBanner(config, now, session);
            } catch (const TError &error) {
                *bannerError = error.Message();
            }
        },
        this,
        [this](const QString &fileName) {
            Announced([this, fileName] { FileReplaced(fileName); });
        },
        [this] { Announced([this] { EndRefresh(); }); });
    // The start waits no longer than its budget, counted from the process's
    // start, whatever the network or the disk does.
    if (!FRefresh->WaitUntil(started + FOptions.StartUpTime) && FRefresh->Listen()) {
        // Not yet: the window opens with the files as they are. What the
        // refresh brings later is taken in when it comes, and what fails
        // then shows nothing.
        FCheckingRates = ratesDue;
        return;
    }
    // Ended in time: the start goes on with what it fetched, as if it had
    // waited for every fetch itself. A broken advertisement is reported but
    // must not stop the start-up: the rate table, the pickers and the label
    // still follow.
    FRefresh.reset();
    if (!bannerError->isEmpty())
        Guarded([&] { throw TError(*bannerError); });
}

void TForm2::Announced(std::function<void()> handler)
{
    if (!FCreated)
        FAnnouncedMeanwhile.append(std::move(handler));
    else
        Guarded(handler);
}

void TForm2::FileReplaced(const QString &fileName)
{
    if (fileName == ResolveDataFile(RateFilePath(ProgramFolder()), FOptions.FolderWritable).Write) {
        FCheckingRates = false;
        TakeNewRates();
    } else if (fileName
               == ResolveDataFile(GetBannerFileName(FOptions.ExecutablePath),
                                  FOptions.FolderWritable)
                      .Write) {
        TakeNewBanner();
    }
}

void TForm2::EndRefresh()
{
    // The thread has ended or is about to: waiting for it costs nothing.
    FRefresh.reset();
    // Whatever became of the rates, the label now reads as after a start
    // that waited for the whole refresh.
    if (std::exchange(FCheckingRates, false)
        && lab_update->text().endsWith(Edition().UpdateChecking))
        ShowUpdateDate();
    emit RefreshEnded();
}

void TForm2::TakeNewRates()
{
    // Everything is worked out before anything on screen changes: a file
    // that cannot be read now, or rates at which the amounts do not convert,
    // leave the window as it was and show nothing.
    const auto pickedCode = [this](const TCurrencyPicker *picker) {
        return picker->Selection() < 0 ? QString() : GetPickedCode(picker->Selection());
    };
    const QString code1 = pickedCode(cur1);
    const QString code2 = pickedCode(cur2);
    TRateList rates;
    try {
        rates = ReadRateFile();
    } catch (const TError &) {
        return;
    } catch (const std::bad_alloc &) {
        return;
    }
    // The chosen currencies stay chosen where the new table has them; a
    // picker whose currency it lacks starts afresh, as at start-up.
    const auto position = [&rates](const QString &code, int otherwise) {
        for (qsizetype i = 0; !code.isEmpty() && i < rates.size(); ++i)
            if (LineName(rates.at(i)) == code)
                return int(i);
        return otherwise < rates.size() ? otherwise : -1;
    };
    const int first = position(code1, 0);
    const int second = position(code2, 1);
    std::swap(*FRateList, rates);
    if (first >= 0 && second >= 0) {
        const TAmountEdit *source = FFromSecond ? ed2 : ed1;
        const QString sourceCode = LineName(FRateList->at(FFromSecond ? second : first)).toString();
        const QString targetCode = LineName(FRateList->at(FFromSecond ? first : second)).toString();
        try {
            (void)ConvertAmount(sourceCode, targetCode, double(source->Value()));
        } catch (const TError &) {
            std::swap(*FRateList, rates);
            return;
        }
    }

    // The field the user works in keeps its focus and its text: only the
    // other one is converted again, in the current direction.
    QWidget *const focus = QApplication::focusWidget();
    FillCurrencyPickers();
    cur1->SetSelection(first);
    cur2->SetSelection(second);
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    ed1Change(this);
    ShowUpdateDate();
    emit RatesTaken();
}

void TForm2::TakeNewBanner()
{
    // Drawn afresh on the placeholder, as at start-up; a picture that cannot
    // be drawn now leaves the banner as it was.
    QImage picture = BannerPlaceholderPicture();
    try {
        if (!DrawBanner(picture, ResolveDataFile(GetBannerFileName(FOptions.ExecutablePath),
                                                 FOptions.FolderWritable)
                                     .Read))
            return;
    } catch (const TError &) {
        return;
    } catch (const std::bad_alloc &) {
        return;
    }
    Image4->SetPicture(picture);
    emit BannerTaken();
}

TRateList TForm2::ReadRateFile() const
{
    const TEditionTexts &edition = Edition();
    return MakeRateList(ReadRegularFile(RateFileName(), RateFileMaxSize, edition.RateFileTooLarge),
                        edition.EuroLine, edition.ForeignSeparator, edition.OwnSeparator);
}

void TForm2::LoadRateFile()
{
    *FRateList = ReadRateFile();
    FillCurrencyPickers();
}

void TForm2::ShowUpdateDate()
{
    // While the start's refresh may still bring newer rates, the label
    // says so after the date of the ones shown.
    lab_update->setText(Edition().UpdatePrefix
                        + FormatFileDate(GetRateFileDate(), FFormatSettings.Locale)
                        + (FCheckingRates ? Edition().UpdateChecking : QString()));
    lab_update->adjustSize();
}

void TForm2::DrawBannerFile()
{
    if (DrawBanner(Image4->Picture(), ResolveDataFile(GetBannerFileName(FOptions.ExecutablePath),
                                                      FOptions.FolderWritable)
                                          .Read))
        Image4->update();
}

void TForm2::FillCurrencyPickers()
{
    // One entry for each line of the rate table, made from the line when
    // it is shown or read: the pickers hold nothing per line, however long
    // the rate file.
    const int count = int(qMin<qsizetype>(FRateList->size(), std::numeric_limits<int>::max()));
    for (TCurrencyPicker *picker : {cur1, cur2})
        picker->SetEntries(count, [this](int index) { return PickerEntry(index); });
    cur1->SetSelection(0);
    cur2->SetSelection(cur2->count() > 1 ? 1 : -1);
}

TPickerEntry TForm2::PickerEntry(int index) const
{
    if (!FRateList || index < 0 || index >= FRateList->size())
        return {};
    const QStringView code = LineName(FRateList->at(index));
    return {CurrencyEntryText(code), GetCurrencyIndex(code)};
}

QString TForm2::GetPickedCode(int position) const
{
    const QString text = cur1->EntryText(position);
    const int blank = PosFrom(QStringLiteral(" "), text, 1, true);
    return blank == 0 ? text : CopyCount(text, 1, blank - 1);
}

// The table holds every rate in the edition's own separator (MakeRateList
// turns the other one into it), so it is read with that one. Reading it
// with the user's separator, which the amount fields use, would make every
// rate unreadable wherever the two differ (an English edition under a
// decimal comma, say), and after a change of regional settings.
QChar TForm2::RateSeparator()
{
    return Edition().OwnSeparator;
}

double TForm2::GetRate(const QString &code) const
{
    return ::GetRate(*FRateList, code, RateSeparator());
}

double TForm2::ConvertAmount(const QString &source, const QString &target, double amount) const
{
    return ::ConvertAmount(*FRateList, source, target, amount, RateSeparator());
}

void TForm2::ed1Change(QObject *)
{
    // With no currency on either side there is nothing to convert.
    if (!FRateList || cur1->Selection() < 0 || cur2->Selection() < 0)
        return;
    TAmountEdit *source = FFromSecond ? ed2 : ed1;
    TAmountEdit *target = FFromSecond ? ed1 : ed2;
    const QString sourceCode = GetPickedCode((FFromSecond ? cur2 : cur1)->Selection());
    const QString targetCode = GetPickedCode((FFromSecond ? cur1 : cur2)->Selection());
    const double amount = double(source->Value());
    target->SetValue(ConvertAmount(sourceCode, targetCode, amount));
}

void TForm2::ed1Enter(QObject *)
{
    FFromSecond = false;
}

void TForm2::ed2Enter(QObject *)
{
    FFromSecond = true;
}

void TForm2::SpeedButton1Click(QObject *)
{
    if (FForm3)
        FForm3->exec();
}

void TForm2::Image4Click(QObject *)
{
    ShellOpen(FOptions.ServerUrl);
}

TDateTime TForm2::GetRateFileDate() const
{
    return GetFileDate(RateFileName());
}

QString TForm2::ProgramFolder() const
{
    return QFileInfo(FOptions.ExecutablePath).absolutePath();
}

QString TForm2::RateFileName() const
{
    return ResolveDataFile(RateFilePath(ProgramFolder()), FOptions.FolderWritable).Read;
}

TInstant TForm2::CurrentTime() const
{
    return FOptions.Clock ? FOptions.Clock() : Now();
}

void TForm2::changeEvent(QEvent *event)
{
    // The amount fields' separators follow the user's regional settings
    // when they change; the date formats stay those read at start. Each
    // field keeps its value in the new separators, so nothing converts. The
    // rate table keeps its own separator (RateSeparator).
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
