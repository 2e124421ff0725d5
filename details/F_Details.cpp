#include "details/F_Details.h"

#include "controls/U_Accessible.h"
#include "core/Edition.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>

namespace {

// A line of the window: selectable by mouse and keyboard, so that it can be
// copied and a screen reader reaches each one by Tab; long lines wrap.
QLabel *NewLine(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

// The steps the progress bar counts in: a fetch of many megabytes does not
// fit an int's count of bytes.
constexpr int ProgressSteps = 1000;

} // namespace

TForm4::TForm4(QWidget *parent, QLocale locale)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FDetails(std::move(locale))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(Edition().DetailsCaption);
    // Both windows stay live: the main window converts while this one shows
    // the pair it converts.
    setModal(false);
    CreateControls();
    DescribeControls();
    WireEvents();
    ShowTexts();
    ShowWholeHistory();
}

void TForm4::CreateControls()
{
    const TEditionTexts &edition = Edition();
    auto *layout = new QVBoxLayout(this);

    auto *pair = new QGroupBox(edition.DetailsPairHeading, this);
    pair->setObjectName(QStringLiteral("grp_pair"));
    auto *pairLines = new QVBoxLayout(pair);
    lab_forward = NewLine(QStringLiteral("lab_forward"), pair);
    QFont large = lab_forward->font();
    if (large.pixelSize() > 0)
        large.setPixelSize(large.pixelSize() * 3 / 2);
    else
        large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    lab_forward->setFont(large);
    lab_backward = NewLine(QStringLiteral("lab_backward"), pair);
    lab_cross = NewLine(QStringLiteral("lab_cross"), pair);
    for (QLabel *line : {lab_forward, lab_backward, lab_cross})
        pairLines->addWidget(line);
    layout->addWidget(pair);

    auto *origins = new QGroupBox(edition.DetailsOriginHeading, this);
    origins->setObjectName(QStringLiteral("grp_origins"));
    auto *originLines = new QVBoxLayout(origins);
    lab_origin1 = NewLine(QStringLiteral("lab_origin1"), origins);
    lab_origin2 = NewLine(QStringLiteral("lab_origin2"), origins);
    originLines->addWidget(lab_origin1);
    originLines->addWidget(lab_origin2);
    layout->addWidget(origins);

    auto *checks = new QGroupBox(edition.DetailsChecksHeading, this);
    checks->setObjectName(QStringLiteral("grp_checks"));
    auto *checkLines = new QVBoxLayout(checks);
    lab_check_ecb = NewLine(QStringLiteral("lab_check_ecb"), checks);
    lab_check_un = NewLine(QStringLiteral("lab_check_un"), checks);
    lab_check_history = NewLine(QStringLiteral("lab_check_history"), checks);
    for (QLabel *line : {lab_check_ecb, lab_check_un, lab_check_history})
        checkLines->addWidget(line);
    btn_check = new QPushButton(edition.DetailsCheckNow, checks);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    // As wide as the longer of its two words, so that it does not jump.
    btn_check->setMinimumWidth(
        qMax(btn_check->fontMetrics().horizontalAdvance(edition.DetailsCheckNow),
             btn_check->fontMetrics().horizontalAdvance(edition.DetailsChecking))
        + 4 * btn_check->fontMetrics().averageCharWidth());
    auto *checkRow = new QHBoxLayout;
    checkRow->addStretch();
    checkRow->addWidget(btn_check);
    checkLines->addLayout(checkRow);
    layout->addWidget(checks);

    auto *chart = new QGroupBox(edition.DetailsChartHeading, this);
    chart->setObjectName(QStringLiteral("grp_chart"));
    auto *chartLines = new QGridLayout(chart);
    auto *rangeLabel = new QLabel(edition.DetailsRange, chart);
    rangeLabel->setObjectName(QStringLiteral("lab_range"));
    cb_range = new QComboBox(chart);
    cb_range->setObjectName(QStringLiteral("cb_range"));
    cb_range->addItems({edition.DetailsRangeMonth, edition.DetailsRangeQuarter,
                        edition.DetailsRangeYear, edition.DetailsRangeAll});
    cb_range->setCurrentIndex(int(TChartRange::Year));
    rangeLabel->setBuddy(cb_range);
    btn_whole = new QPushButton(edition.DetailsWholeHistory, chart);
    btn_whole->setObjectName(QStringLiteral("btn_whole"));
    pb_whole = new QProgressBar(chart);
    pb_whole->setObjectName(QStringLiteral("pb_whole"));
    pb_whole->setRange(0, 0);
    btn_cancel = new QPushButton(edition.DetailsCancel, chart);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    pan_chart = new QWidget(chart);
    pan_chart->setObjectName(QStringLiteral("pan_chart"));
    // Room for a readable chart in either edition and at any scale: the
    // window's lines in the window's font.
    const QFontMetrics metrics = fontMetrics();
    pan_chart->setMinimumSize(48 * metrics.averageCharWidth(), 10 * metrics.height());
    pan_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FChartLayout = new QVBoxLayout(pan_chart);
    FChartLayout->setContentsMargins(0, 0, 0, 0);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(cb_range);
    rangeRow->addStretch();
    rangeRow->addWidget(btn_whole);
    chartLines->addLayout(rangeRow, 0, 0, 1, 2);
    chartLines->addWidget(pan_chart, 1, 0, 1, 2);
    chartLines->addWidget(pb_whole, 2, 0);
    chartLines->addWidget(btn_cancel, 2, 1);
    layout->addWidget(chart, 1);

    // Wide enough that the longest line of either edition wraps at most
    // once, and the window never narrower than its controls: a minimum set
    // here takes the place of the layout's, so it is the wider of the two
    // (the German row of the range and the whole history's button is).
    layout->activate();
    setMinimumWidth(std::max(64 * metrics.averageCharWidth(), layout->minimumSize().width()));

    setTabOrder(lab_forward, lab_backward);
    setTabOrder(lab_backward, lab_cross);
    setTabOrder(lab_cross, lab_origin1);
    setTabOrder(lab_origin1, lab_origin2);
    setTabOrder(lab_origin2, lab_check_ecb);
    setTabOrder(lab_check_ecb, lab_check_un);
    setTabOrder(lab_check_un, lab_check_history);
    setTabOrder(lab_check_history, btn_check);
    setTabOrder(btn_check, cb_range);
    setTabOrder(cb_range, btn_whole);
    setTabOrder(btn_whole, btn_cancel);
}

void TForm4::DescribeControls()
{
    // The lines are read by their text; the controls without words of their
    // own, and those whose press needs saying, get a name and description.
    const TEditionTexts &edition = Edition();
    Describe(btn_check, edition.DetailsCheckButton);
    Describe(cb_range, edition.DetailsRangeChooser);
    Describe(btn_whole, edition.DetailsWholeButton);
    Describe(pb_whole, edition.DetailsProgress);
    Describe(btn_cancel, edition.DetailsCancelButton);
    Describe(pan_chart, edition.DetailsChart);
}

void TForm4::WireEvents()
{
    connect(btn_check, &QPushButton::clicked, this, [this] { RequestCheck(); });
    auto *check = new QShortcut(QKeySequence(Qt::Key_F5), this);
    check->setContext(Qt::WindowShortcut);
    connect(check, &QShortcut::activated, this, [this] { RequestCheck(); });
    connect(cb_range, &QComboBox::currentIndexChanged, this,
            [this](int index) { emit RangeChosen(index); });
    connect(btn_whole, &QPushButton::clicked, this, [this] {
        if (FWholeHistory)
            return;
        FWholeHistory = true;
        pb_whole->setRange(0, 0); // busy until the size is known
        ShowWholeHistory();
        emit WholeHistoryRequested();
    });
    connect(btn_cancel, &QPushButton::clicked, this, [this] {
        if (!FWholeHistory)
            return;
        emit WholeHistoryCancelled();
        // The window does not wait for the fetch to confirm its end.
        WholeHistoryEnded();
    });
}

void TForm4::RequestCheck()
{
    // One check at a time: a press while one runs asks for nothing.
    if (!FChecking)
        emit CheckRequested();
}

void TForm4::ShowPair(const TConverter &converter, TDateTime fileDate)
{
    const bool dateChanged = FDetails.SetFileDate(fileDate);
    if (FDetails.SetPair(converter) || dateChanged)
        ShowTexts();
}

void TForm4::ShowCheck(const TSourceCheck &check)
{
    if (FDetails.SetCheck(check))
        ShowTexts();
}

void TForm4::ShowTexts()
{
    const auto show = [](QLabel *label, const QString &text) {
        if (label->text() != text)
            label->setText(text);
        label->setVisible(!text.isEmpty());
    };
    show(lab_forward, FDetails.Forward());
    show(lab_backward, FDetails.Backward());
    show(lab_cross, FDetails.CrossNote());
    const QString first = FDetails.FirstOrigin();
    const QString second = FDetails.SecondOrigin();
    show(lab_origin1, first);
    // The same currency on both sides has one origin.
    show(lab_origin2, second == first ? QString() : second);
    show(lab_check_ecb, FDetails.CheckLine(TRateSource::CentralBank));
    show(lab_check_un, FDetails.CheckLine(TRateSource::World));
    show(lab_check_history, FDetails.CheckLine(TRateSource::History));
}

void TForm4::FitHeight()
{
    // A wrapped line needs more height at the window's width than its size
    // hint says: the window grows so that no line is cut, also when a
    // longer text comes while it is open.
    QLayout *lines = layout();
    if (!lines)
        return;
    lines->activate();
    const int needed = lines->hasHeightForWidth() ? lines->totalHeightForWidth(width())
                                                  : lines->totalSizeHint().height();
    if (height() < needed)
        resize(width(), needed);
}

void TForm4::SetChecking(bool checking)
{
    if (std::exchange(FChecking, checking) == checking)
        return;
    const TEditionTexts &edition = Edition();
    btn_check->setText(checking ? edition.DetailsChecking : edition.DetailsCheckNow);
    btn_check->setEnabled(!checking);
}

void TForm4::SetWholeHistoryProgress(qint64 received, qint64 total)
{
    // Progress that comes without the button's press (a fetch asked for
    // elsewhere) shows the fetch all the same.
    if (!FWholeHistory) {
        FWholeHistory = true;
        ShowWholeHistory();
    }
    if (total <= 0 || received < 0) {
        pb_whole->setRange(0, 0);
        return;
    }
    pb_whole->setRange(0, ProgressSteps);
    pb_whole->setValue(int(qMin(received, total) * ProgressSteps / total));
}

void TForm4::WholeHistoryEnded()
{
    FWholeHistory = false;
    ShowWholeHistory();
}

void TForm4::ShowWholeHistory()
{
    // The fetch's button while none runs; its progress and Cancel while one
    // does.
    const bool focused = btn_cancel->hasFocus() || btn_whole->hasFocus();
    btn_whole->setEnabled(!FWholeHistory);
    pb_whole->setVisible(FWholeHistory);
    btn_cancel->setVisible(FWholeHistory);
    if (!FWholeHistory)
        pb_whole->reset();
    if (focused)
        (FWholeHistory ? btn_cancel : btn_whole)->setFocus(Qt::OtherFocusReason);
}

void TForm4::SetChart(QWidget *chart)
{
    if (chart == FChart)
        return;
    if (FChart) {
        FChartLayout->removeWidget(FChart);
        FChart->hide();
        FChart->deleteLater();
    }
    FChart = chart;
    if (!chart)
        return;
    chart->setParent(pan_chart);
    FChartLayout->addWidget(chart);
    chart->show();
}

void TForm4::showEvent(QShowEvent *event)
{
    if (!FShownOnce) {
        FShownOnce = true;
        adjustSize();
        FitHeight();
        CentreOverOwner();
        btn_check->setFocus(Qt::ActiveWindowFocusReason);
    }
    QDialog::showEvent(event);
}

bool TForm4::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A new text is laid out when its layout request comes: only then do
    // the wrapped lines know their heights.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        FitHeight();
    return handled;
}

void TForm4::CentreOverOwner()
{
    // Below the main window where the screen has room, beside it where it
    // has room there, over its middle otherwise; never past the screen's
    // top or left edge, where its title bar could not be reached.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect ownerFrame = owner->frameGeometry();
    QRect frame = frameGeometry();
    const QScreen *screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    frame.moveTopLeft(QPoint(ownerFrame.left(), ownerFrame.bottom() + 1));
    if (room.isValid() && !room.contains(frame)) {
        frame.moveTopLeft(QPoint(ownerFrame.right() + 1, ownerFrame.top()));
        if (!room.contains(frame))
            frame.moveCenter(ownerFrame.center());
    }
    if (room.isValid()) {
        frame.moveLeft(qMax(room.left(), qMin(frame.left(), room.right() + 1 - frame.width())));
        frame.moveTop(qMax(room.top(), qMin(frame.top(), room.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}
