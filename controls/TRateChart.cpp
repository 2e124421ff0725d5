/*
 * Draws a series of rates over time as a chart with axes, marked extremes and a cursor that keys
 * and mouse move. SetSeries filters the points and UpdateRange picks the stretch of them to show,
 * as indices into the whole series. Both leave the geometry stale; UpdateLayout rebuilds ticks and
 * line when a paint or a position query next needs them, and the drawing methods only read the
 * result. Cursor moves go through SetCursor, which repaints just the strips concerned while the
 * layout is current. A fixed or empty series is shown as a sentence instead.
 */
#include "controls/TRateChart.h"

#include "controls/TRateChartAccessible.h"
#include "core/Edition.h"
#include "core/U_WorldRates.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double TickLength = 4;
constexpr double DotRadius = 3.5;
constexpr double CursorDotRadius = 4.5;

// The relative luminance of a colour, and the contrast of two, as the web's
// accessibility guidelines count them.
double Luminance(const QColor &colour)
{
    // Undoes the gamma of an sRGB channel, since luminance is a weighted sum of linear light; the
    // three weights add up to 1.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
           + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour, or black or white, whichever stands out against the
// background by the contrast asked for.
QColor Readable(const QColor &colour, const QColor &background, double contrast)
{
    if (Contrast(colour, background) >= contrast)
        return colour;
    // Near a luminance of 0.18 black and white stand out equally: black gives 0.23 / 0.05 = 4.6
    // and white 1.05 / 0.23 = 4.57. Choosing by that threshold therefore reaches at least 4.5:1 on
    // any background, enough for both contrasts ColoursOf asks for.
    return Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor Blend(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

struct TColours
{
    QColor Background;
    QColor Text; // 4.5:1 against the background
    QColor Line; // 3:1 against the background
    QColor Grid;
};

TColours ColoursOf(const QPalette &palette)
{
    TColours colours;
    colours.Background = palette.color(QPalette::Base);
    colours.Text = Readable(palette.color(QPalette::Text), colours.Background, 4.5);
    colours.Line = Readable(palette.color(QPalette::Highlight), colours.Background, 3);
    // Made from the text colour already adjusted, so the grid follows light and dark palettes
    // alike: black on white gives a grey of 82 % brightness.
    colours.Grid = Blend(colours.Text, colours.Background, 0.18);
    return colours;
}

// A pen whose width is in the widget's pixels whatever the painter's
// transformation: cosmetic pens are counted in device pixels, so the width
// is scaled by the device pixel ratio here.
QPen CosmeticPen(const QColor &colour, double width, double ratio)
{
    QPen pen(colour, width * ratio);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// 1, 2 or 5 times a power of ten, the smallest at least the step.
double NiceStep(double step)
{
    // Written as a negation so that NaN is caught too; log10 below needs a positive, finite
    // number.
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    // For 0.03 the power is 0.01, and 0.01 and 0.02 are too small, so 0.05 is returned. The tiny
    // tolerance keeps a step that rounding left a hair above 0.02 from jumping to 0.05.
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= step * (1 - 1e-9))
            return factor * power;
    return 10 * power;
}

// The day ticks' steps, finest first: days, a week (on Mondays), months
// (on the first), years (on 1 January).
struct TDayStep
{
    enum TUnit { Day, Week, Month, Year } Unit;
    int Count;
    double Days; // about how many days apart
};
// The order matters: MakeDayTicks takes the first step that fits and falls back on the last. The
// days serve only to estimate the spacing; the ticks themselves are counted by the calendar.
constexpr std::array<TDayStep, 14> DaySteps{{{TDayStep::Day, 1, 1},
                                             {TDayStep::Day, 2, 2},
                                             {TDayStep::Week, 1, 7},
                                             {TDayStep::Week, 2, 14},
                                             {TDayStep::Month, 1, 30.44},
                                             {TDayStep::Month, 2, 60.9},
                                             {TDayStep::Month, 3, 91.3},
                                             {TDayStep::Month, 6, 182.6},
                                             {TDayStep::Year, 1, 365.25},
                                             {TDayStep::Year, 2, 730.5},
                                             {TDayStep::Year, 5, 1826},
                                             {TDayStep::Year, 10, 3652},
                                             {TDayStep::Year, 20, 7305},
                                             {TDayStep::Year, 50, 18262}}};

// The first tick of the step on or after the day.
QDate FirstTick(QDate day, const TDayStep &step)
{
    switch (step.Unit) {
    case TDayStep::Day: return day;
    // Qt counts Monday as 1 and Sunday as 7: a Monday adds 7 % 7 = 0 days, a Wednesday 5, a Sunday
    // 1.
    case TDayStep::Week: return day.addDays((8 - day.dayOfWeek()) % 7);
    case TDayStep::Month: {
        QDate tick(day.year(), day.month(), 1);
        if (tick < day)
            tick = tick.addMonths(1);
        // Counting from January keeps ticks on the same months whatever day the range begins: with
        // a step of three, 15 February goes to 1 March and on to 1 April.
        while ((tick.month() - 1) % step.Count != 0)
            tick = tick.addMonths(1);
        return tick;
    }
    case TDayStep::Year: {
        // Only 1 January itself can use its own year. With a step of five, 1 March 2021 starts
        // from 2022 and ends at 2025.
        int year = day.year() + (day.dayOfYear() > 1 ? 1 : 0);
        while (year % step.Count != 0)
            ++year;
        return QDate(year, 1, 1);
    }
    }
    return day;
}

QDate NextTick(QDate tick, const TDayStep &step)
{
    switch (step.Unit) {
    case TDayStep::Day: return tick.addDays(step.Count);
    case TDayStep::Week: return tick.addDays(7 * step.Count);
    // FirstTick put the tick on the first of a month, a day every month has, so repeated steps
    // never drift.
    case TDayStep::Month: return tick.addMonths(step.Count);
    case TDayStep::Year: return tick.addYears(step.Count);
    }
    return tick.addDays(1);
}

} // namespace

TRateChart::TRateChart(QLocale locale, QWidget *parent)
    : QWidget(parent), FLocale(std::move(locale))
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the cursor would not
    // follow a mere pointer.
    setMouseTracking(true);
    // Qt then does not clear the widget before painting, so paintEvent has to fill the whole of it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    MarkAsRateChart(this);
    UpdateRange();
}

TRateChart::~TRateChart() = default;

void TRateChart::SetSeries(const TRateSeries &series)
{
    // A day that cannot be drawn is left out: one without a date or a
    // finite rate, and one not after the day before it.
    FSeries = {series.First, series.Second, series.Kind, {}};
    FSeries.Points.reserve(series.Points.size());
    // Strictly rising days are what the binary searches in UpdateRange, NearestIndex and PageStep
    // rely on; of two points for one day the first is kept.
    for (const TRatePoint &point : series.Points)
        if (point.Day.isValid() && std::isfinite(point.Rate)
            && (FSeries.Points.empty() || point.Day > FSeries.Points.back().Day))
            FSeries.Points.push_back(point);
    // The size of the rates sets their decimals: five significant digits of
    // the largest, four decimals below 1 (0.8612), at least two decimals.
    double largest = 0;
    for (const TRatePoint &point : FSeries.Points)
        largest = std::max(largest, std::abs(point.Rate));
    // The count of digits before the decimal point, zero or less for rates below 0.1 or 1: 163.2
    // has 3 and gets 2 decimals, 1.0842 has 1 and gets 4, 0.8612 has 0 and gets 4, 0.0123 has -1
    // and gets 5.
    const int digits = largest > 0 ? int(std::floor(std::log10(largest))) + 1 : 1;
    FRateDecimals = std::clamp(digits >= 1 ? 5 - digits : 4 - digits, 2, 8);
    // The index belonged to the old points and would name some other day in the new ones.
    FCursor = -1;
    UpdateRange();
}

void TRateChart::SetRange(TChartRange range)
{
    if (range == FRange)
        return;
    FRange = range;
    const int cursor = FCursor;
    UpdateRange();
    // The cursor stays on its day when the new range holds it, and goes to
    // the nearest end of the range otherwise.
    if (cursor >= 0)
        SetCursor(cursor);
}

// Works out what depends on the series and the range: the shown stretch, its extremes, the days at
// the axis' ends and the caption. It must run after either changes, and the indices it sets stay
// valid until the next run.
void TRateChart::UpdateRange()
{
    const std::vector<TRatePoint> &points = FSeries.Points;
    // The shown points are those from FBegin up to but not including FEnd. Equal values mean
    // nothing to draw, which is where a fixed series stays.
    FBegin = FEnd = 0;
    if (FSeries.Kind != TSeriesKind::Fixed && !points.empty()) {
        FEnd = int(points.size());
        // Ranges count back from the newest point, not from today, so an old series still fills
        // its chart.
        const QDate newest = points.back().Day;
        QDate from;
        switch (FRange) {
        case TChartRange::Month: from = newest.addMonths(-1); break;
        case TChartRange::ThreeMonths: from = newest.addMonths(-3); break;
        case TChartRange::Year: from = newest.addYears(-1); break;
        case TChartRange::All: break;
        }
        // For the whole series the date stays invalid and FBegin stays 0.
        if (from.isValid()) {
            // The first point after the date begins the range: with a newest day of 15 May, a
            // month starts after 15 April. In a monthly series the step back below then takes in
            // the month before: a newest month of June, less one month, begins with May.
            const auto first = std::upper_bound(
                points.begin(), points.end(), from,
                [](QDate day, const TRatePoint &point) { return day < point.Day; });
            FBegin = int(first - points.begin());
        }
        // A monthly series keeps the month in force on the range's first day.
        if (FSeries.Kind == TSeriesKind::Monthly && FBegin > 0 && from.isValid()
            && (FBegin == FEnd || points[size_t(FBegin)].Day > from))
            --FBegin;
    }

    // The comparisons are strict, so of several equal extremes the earliest is marked.
    FLowest = FHighest = -1;
    for (int i = FBegin; i < FEnd; ++i) {
        const double rate = points[size_t(i)].Rate;
        if (FLowest < 0 || rate < points[size_t(FLowest)].Rate)
            FLowest = i;
        if (FHighest < 0 || rate > points[size_t(FHighest)].Rate)
            FHighest = i;
    }
    if (FEnd > FBegin) {
        FFirstDay = double(points[size_t(FBegin)].Day.toJulianDay());
        // A month's rate holds until the next month begins, so the axis runs on to there: a last
        // point of 1 June ends it at 1 July.
        FLastDay = FSeries.Kind == TSeriesKind::Monthly
                       ? double(points[size_t(FEnd - 1)].Day.addMonths(1).toJulianDay())
                       : double(points[size_t(FEnd - 1)].Day.toJulianDay());
        // XOfDay divides by the distance between the two ends, which must not be zero.
        if (FLastDay <= FFirstDay) {
            // One day: in the middle of three.
            FFirstDay -= 1;
            FLastDay += 1;
        }
    }
    if (FCursor >= 0)
        FCursor = std::clamp(FCursor, FBegin, FEnd - 1);
    if (FEnd <= FBegin)
        FCursor = -1;
    FCaption =
        FSeries.Kind == TSeriesKind::Monthly && FEnd > FBegin ? Edition().ChartMonthly : QString();
    // The geometry is only marked stale here, so several changes before the next paint cost one
    // layout.
    FLayoutDirty = true;
    update();
    RateChartDaysChanged(this);
}

bool TRateChart::Drawable() const
{
    // Where this holds, the shown stretch has at least one point, FLowest and FHighest are real
    // indices and the first day lies before the last. The layout, the cursor and the drawing
    // beyond the sentence depend on it.
    return FSeries.Kind != TSeriesKind::Fixed && FEnd > FBegin;
}

// A negative index takes the cursor away; any other is brought into the shown range. Setting the
// cursor where it already is does nothing, so a pointer moving within one day neither repaints nor
// emits.
void TRateChart::SetCursor(int index)
{
    if (index >= 0 && Drawable())
        index = std::clamp(index, FBegin, FEnd - 1);
    else
        index = -1;
    if (index == FCursor)
        return;
    // With a stale layout the places of the old and new cursor cannot be told, so everything is
    // repainted.
    if (FLayoutDirty) {
        update();
    } else {
        // The old cursor's area has to be worked out before FCursor changes; leaving it out would
        // keep the old line and label on the screen.
        if (FCursor >= 0)
            update(CursorArea(FCursor).toAlignedRect());
        if (index >= 0)
            update(CursorArea(index).toAlignedRect());
    }
    // Set before the signal, so that whatever it sets off already meets the new cursor.
    FCursor = index;
    emit cursorMoved(index);
    RateChartCursorMoved(this);
}

QString TRateChart::NameText() const
{
    return Edition().ChartName.arg(FSeries.First, FSeries.Second);
}

QString TRateChart::RateText(double rate) const
{
    return FLocale.toString(rate, 'f', FRateDecimals);
}

QString TRateChart::DayText(QDate day) const
{
    return FormatWorldDay(day);
}

QString TRateChart::PointText(int index) const
{
    // Checked against the whole series, not the shown range: a point outside the range still has
    // its text.
    if (index < 0 || index >= int(FSeries.Points.size()))
        return {};
    const TRatePoint &point = FSeries.Points[size_t(index)];
    return Edition().ChartPoint.arg(DayText(point.Day), RateText(point.Rate));
}

QString TRateChart::SummaryText() const
{
    const TEditionTexts &edition = Edition();
    const std::vector<TRatePoint> &points = FSeries.Points;
    if (FSeries.Kind == TSeriesKind::Fixed) {
        if (points.empty())
            return edition.ChartEmpty;
        // A parity is law to its last digit: all of them, none added.
        QString rate = FLocale.toString(points.back().Rate, 'f', 8);
        const QString point = FLocale.decimalPoint();
        if (rate.contains(point)) {
            // With a decimal point of ".", 1.95583000 becomes 1.95583, and 2.00000000 becomes "2."
            // and then, without its point, "2".
            while (rate.endsWith(QLatin1Char('0')))
                rate.chop(1);
            if (rate.endsWith(point))
                rate.chop(point.size());
        }
        return edition.ChartFixed.arg(FSeries.First, rate, FSeries.Second);
    }
    if (FEnd <= FBegin)
        return edition.ChartEmpty;
    QString summary;
    if (FEnd - FBegin == 1) {
        summary = PointText(FBegin);
    } else {
        const TRatePoint &first = points[size_t(FBegin)];
        const TRatePoint &last = points[size_t(FEnd - 1)];
        const TRatePoint &lowest = points[size_t(FLowest)];
        const TRatePoint &highest = points[size_t(FHighest)];
        // A first rate of zero allows no percentage; it counts as no change.
        const double change = first.Rate != 0 ? (last.Rate / first.Rate - 1) * 100 : 0;
        // The rounded text decides, not the number: from 1.0800 to 1.0804 is 0.04 %, which reads
        // 0.0 and so is called unchanged rather than up by nothing.
        const QString percent = FLocale.toString(std::abs(change), 'f', 1);
        const QString changeText =
            percent == FLocale.toString(0.0, 'f', 1)
                ? edition.ChartUnchanged
                : (change > 0 ? edition.ChartUp : edition.ChartDown).arg(percent);
        summary = edition.ChartSummary.arg(
            DayText(first.Day), DayText(last.Day), RateText(lowest.Rate), DayText(lowest.Day),
            RateText(highest.Rate), DayText(highest.Day), changeText);
    }
    return FSeries.Kind == TSeriesKind::Monthly ? edition.ChartMonthlySummary.arg(summary)
                                                : summary;
}

QSize TRateChart::sizeHint() const
{
    return {480, 240};
}

QSize TRateChart::minimumSizeHint() const
{
    return {200, 120};
}

// ---- Layout

double TRateChart::XOfDay(double julianDay) const
{
    // Needs a current layout, as do YOfRate and PointAt; callers outside the layout and painting
    // make sure of it first.
    return FPlot.left() + (julianDay - FFirstDay) / (FLastDay - FFirstDay) * FPlot.width();
}

double TRateChart::YOfRate(double rate) const
{
    // Higher rates lie nearer the top, where y is smaller. MakeRateTicks keeps the upper limit
    // above the lower, so the division holds.
    return FPlot.bottom() - (rate - FRateLow) / (FRateHigh - FRateLow) * FPlot.height();
}

QPointF TRateChart::PointAt(int index) const
{
    const std::vector<TRatePoint> &points = FSeries.Points;
    const TRatePoint &point = points[size_t(index)];
    double x = XOfDay(double(point.Day.toJulianDay()));
    if (FSeries.Kind == TSeriesKind::Monthly) {
        // In the middle of the month's step.
        const double next =
            index + 1 < FEnd ? double(points[size_t(index + 1)].Day.toJulianDay()) : FLastDay;
        x = (x + XOfDay(next)) / 2;
    }
    return {std::clamp(x, FPlot.left(), FPlot.right()), YOfRate(point.Rate)};
}

void TRateChart::resizeEvent(QResizeEvent *event)
{
    FLayoutDirty = true;
    QWidget::resizeEvent(event);
}

void TRateChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        FLayoutDirty = true;
        update();
    }
    QWidget::changeEvent(event);
}

// The layout is a cache that const queries may need before any paint has come, hence the cast.
void TRateChart::EnsureLayout() const
{
    if (FLayoutDirty)
        const_cast<TRateChart *>(this)->UpdateLayout();
}

void TRateChart::UpdateLayout()
{
    FLayoutDirty = false;
    FRateTicks.clear();
    FDayTicks.clear();
    FLine.clear();
    FLineDense = false;
    if (!Drawable())
        return;
    const QFontMetricsF metrics(font());
    const double line = metrics.height();
    // The caption's line, if there is one, then half a line because the topmost rate label is
    // centred on its tick. For a font 16 high, no caption and a widget 240 high, the plot runs
    // from 12 to 214.
    const double top = (FCaption.isEmpty() ? 0 : line) + line / 2 + 4;
    const double bottom = height() - (line + TickLength + 6);
    // The rate ticks depend on the plot's height alone; their labels' width
    // then sets its left edge.
    FPlot = QRectF(0, top, 1, std::max(bottom - top, 1.0));
    MakeRateTicks();
    double labelWidth = 0;
    for (const TTick &tick : FRateTicks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tick.Label));
    const double left = 6 + labelWidth + TickLength + 2;
    const double right = width() - 10;
    FPlot = QRectF(left, top, std::max(right - left, 1.0), FPlot.height());
    // YOfRate uses the plot's bottom and height alone, which the final rectangle shares with the
    // provisional one, so the ticks fit the line drawn later.
    for (TTick &tick : FRateTicks)
        tick.Position = YOfRate(tick.Position);
    // Day ticks and line both need the final width, so they come last.
    MakeDayTicks();
    MakeLine();
}

void TRateChart::MakeRateTicks()
{
    const std::vector<TRatePoint> &points = FSeries.Points;
    double low = points[size_t(FLowest)].Rate;
    double high = points[size_t(FHighest)].Rate;
    // A flat line has no height of its own; it gets one per cent of its rate on either side, or 1
    // when the rate is zero, and so runs through the middle.
    if (high - low <= std::abs(high) * 1e-9) {
        const double spread = std::abs(high) > 0 ? std::abs(high) * 0.01 : 1;
        low -= spread;
        high += spread;
    }
    // Room above and below the line for the marks' values.
    const double line = QFontMetricsF(font()).height();
    // The room is a share of the spread, 1.5 text lines' worth but at most 0.3: a plot 202 high
    // with lines of 16 adds about 0.12 of the spread at each end.
    const double room = std::min(0.3, 1.5 * line / FPlot.height());
    const double spread = high - low;
    low -= spread * room;
    high += spread * room;
    const int count = std::max(2, int(FPlot.height() / (2.5 * line)));
    // With that plot there is space for 202 / 40, so 5 steps. Rates from 1.05 to 1.12 widen to
    // about 1.042 and 1.128, which asks for 0.0173 a step and gets 0.02; rounded outwards to whole
    // steps, the axis runs from 1.04 to 1.14.
    const double step = NiceStep((high - low) / count);
    FRateLow = std::floor(low / step) * step;
    FRateHigh = std::ceil(high / step) * step;
    if (FRateHigh <= FRateLow)
        FRateHigh = FRateLow + step;
    // Just enough decimals to tell steps apart: 2 for a step of 0.02, none for 5. The small
    // subtraction keeps rounding in log10 from adding a decimal at exact powers of ten.
    const int decimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
    // Rounded rather than cut, since a quotient meant to be 5 may come out slightly below it and
    // would lose the top tick.
    const int ticks = std::clamp(int(std::lround((FRateHigh - FRateLow) / step)), 1, 100);
    for (int k = 0; k <= ticks; ++k) {
        const double value = FRateLow + k * step;
        // Position holds the rate until the plot's left edge is known.
        FRateTicks.push_back({value, FLocale.toString(value, 'f', decimals)});
    }
}

void TRateChart::MakeDayTicks()
{
    const QFontMetricsF metrics(font());
    const double gap = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    const double pixelsPerDay = FPlot.width() / (FLastDay - FFirstDay);
    const QDate first = QDate::fromJulianDay(qint64(std::ceil(FFirstDay)));
    const QDate last = QDate::fromJulianDay(qint64(std::floor(FLastDay)));
    const auto label = [this](QDate day, const TDayStep &step) {
        return step.Unit == TDayStep::Year ? QString::number(day.year())
                                           : FLocale.toString(day, QLocale::ShortFormat);
    };
    // The finest step whose labels keep their distance.
    const TDayStep *chosen = &DaySteps.back();
    // With labels 50 wide and a gap of 24, a step needs 74 pixels. A year over 400 pixels has
    // about 1.1 a day: one month gives 33, two 67 and three 100, so the ticks are quarterly.
    for (const TDayStep &step : DaySteps) {
        const double widest = std::max(metrics.horizontalAdvance(label(QDate(2000, 12, 28), step)),
                                       metrics.horizontalAdvance(label(last, step)));
        if (step.Days * pixelsPerDay >= widest + gap) {
            chosen = &step;
            break;
        }
    }
    // Far enough to the left that the first label always finds room.
    double lastRight = -1e9;
    for (QDate tick = FirstTick(first, *chosen); tick.isValid() && tick <= last;
         tick = NextTick(tick, *chosen)) {
        const double x = XOfDay(double(tick.toJulianDay()));
        QString text = label(tick, *chosen);
        const double half = metrics.horizontalAdvance(text) / 2;
        // A label at an end is pushed inside the widget; one that would then
        // touch its neighbour is left out, its tick kept.
        const double leftEdge = std::clamp(x - half, 2.0, width() - 2 - 2 * half);
        if (leftEdge < lastRight + gap / 2)
            text.clear();
        else
            lastRight = leftEdge + 2 * half;
        FDayTicks.push_back({x, text});
    }
}

void TRateChart::MakeLine()
{
    const std::vector<TRatePoint> &points = FSeries.Points;
    const int count = FEnd - FBegin;
    // An upper estimate: two vertices a month, or at most four for each device pixel column once
    // the days are thinned out.
    FLine.reserve(std::min(count * 2, int(FPlot.width() * devicePixelRatioF() * 4) + 4));
    if (FSeries.Kind == TSeriesKind::Monthly) {
        for (int i = FBegin; i < FEnd; ++i) {
            const double y = YOfRate(points[size_t(i)].Rate);
            const double from = XOfDay(double(points[size_t(i)].Day.toJulianDay()));
            const double to = i + 1 < FEnd ? XOfDay(double(points[size_t(i + 1)].Day.toJulianDay()))
                                           : FPlot.right();
            // Two vertices at one height make a month's level; the polyline's way to the next pair
            // draws the upright jump between them.
            FLine.append({std::max(from, FPlot.left()), y});
            FLine.append({to, y});
        }
        return;
    }
    // More days than device pixel columns: each column keeps its first,
    // lowest, highest and last vertex, in their order, which draws what
    // every day would.
    const double ratio = devicePixelRatioF();
    // Two limits apply. For 800 columns, 900 days are already drawn as a hairline but with every
    // vertex; only beyond 1,600 days are the columns thinned out below.
    FLineDense = count > FPlot.width() * ratio;
    if (count <= FPlot.width() * ratio * 2) {
        for (int i = FBegin; i < FEnd; ++i)
            FLine.append({XOfDay(double(points[size_t(i)].Day.toJulianDay())),
                          YOfRate(points[size_t(i)].Rate)});
        return;
    }
    // Stands for no column yet, so that the first vertex does not flush an empty one.
    qint64 column = std::numeric_limits<qint64>::min();
    QPointF firstOf, lowOf, highOf, lastOf;
    const auto flush = [&] {
        FLine.append(firstOf);
        // The extremes go in from left to right. DrawLine searches the vertices by x and needs
        // them never to step back.
        const bool lowFirst = lowOf.x() <= highOf.x();
        for (const QPointF &vertex : {lowFirst ? lowOf : highOf, lowFirst ? highOf : lowOf, lastOf})
            if (vertex != FLine.back())
                FLine.append(vertex);
    };
    for (int i = FBegin; i < FEnd; ++i) {
        const QPointF vertex(XOfDay(double(points[size_t(i)].Day.toJulianDay())),
                             YOfRate(points[size_t(i)].Rate));
        const qint64 at = qint64(std::floor(vertex.x() * ratio));
        if (at != column) {
            if (column != std::numeric_limits<qint64>::min())
                flush();
            column = at;
            firstOf = lowOf = highOf = lastOf = vertex;
            continue;
        }
        // Screen y grows downwards: the lowest rate has the largest y.
        if (vertex.y() > lowOf.y())
            lowOf = vertex;
        if (vertex.y() < highOf.y())
            highOf = vertex;
        lastOf = vertex;
    }
    // The loop flushes a column only on meeting the next, so the last one is still waiting.
    flush();
}

// ---- The cursor

int TRateChart::DayAt(QPointF point) const
{
    // Outside the widget there is no day, whereas NearestIndex alone would give the nearest end.
    return rect().contains(point.toPoint()) ? NearestIndex(point.x()) : -1;
}

QRectF TRateChart::DayArea(int index) const
{
    if (!Drawable() || index < FBegin || index >= FEnd)
        return {};
    EnsureLayout();
    const double x = PointAt(index).x();
    // The border between two days lies halfway between their points, and the outermost days reach
    // to the plot's edges. Days closer together than a pixel still get an area one pixel wide.
    const double left = index > FBegin ? (x + PointAt(index - 1).x()) / 2 : FPlot.left();
    const double right = index + 1 < FEnd ? (x + PointAt(index + 1).x()) / 2 : FPlot.right();
    return {left, FPlot.top(), std::max(right - left, 1.0), FPlot.height()};
}

int TRateChart::NearestIndex(double x) const
{
    if (!Drawable())
        return -1;
    EnsureLayout();
    // The reverse of XOfDay. An x beside the plot gives a day beyond the range, which ends up at
    // the nearest point.
    const double day = FFirstDay + (x - FPlot.left()) / FPlot.width() * (FLastDay - FFirstDay);
    const std::vector<TRatePoint> &points = FSeries.Points;
    const auto begin = points.begin() + FBegin;
    const auto end = points.begin() + FEnd;
    const auto after = std::upper_bound(begin, end, day, [](double d, const TRatePoint &point) {
        return d < double(point.Day.toJulianDay());
    });
    if (FSeries.Kind == TSeriesKind::Monthly) // the month in force on that day
        return int(std::max(after - 1, begin) - points.begin());
    if (after == begin)
        return FBegin;
    if (after == end)
        return FEnd - 1;
    const double before = day - double((after - 1)->Day.toJulianDay());
    const double behind = double(after->Day.toJulianDay()) - day;
    // A tie goes to the earlier day: halfway between a Friday and the next Monday, both 1.5 days
    // off, it is Friday.
    return int((before <= behind ? after - 1 : after) - points.begin());
}

int TRateChart::PageStep(int index, int direction) const
{
    const std::vector<TRatePoint> &points = FSeries.Points;
    // A month in a daily range longer than two; a tenth of the range in
    // a shorter one, and in a range of months.
    if (FSeries.Kind == TSeriesKind::Daily && FLastDay - FFirstDay > 62) {
        const QDate target = points[size_t(index)].Day.addMonths(direction);
        const auto begin = points.begin() + FBegin;
        const auto end = points.begin() + FEnd;
        // The first day on or after the target. Going forwards this is the answer, so a month that
        // lands on a day without a rate moves on to the next one that has one.
        auto at = std::lower_bound(
            begin, end, target, [](const TRatePoint &point, QDate day) { return point.Day < day; });
        // Backwards: the last day on or before the target.
        if (direction < 0 && (at == end || at->Day > target) && at != begin)
            --at;
        int next = int(at - points.begin());
        // Happens at the range's first day, where no earlier point is left to find; the clamp then
        // holds the cursor there.
        if (next == index)
            next += direction;
        return std::clamp(next, FBegin, FEnd - 1);
    }
    // A tenth is cut to whole points but is at least one: 45 days move by 4, 12 months by 1.
    return std::clamp(index + direction * std::max(1, (FEnd - FBegin) / 10), FBegin, FEnd - 1);
}

void TRateChart::keyPressEvent(QKeyEvent *event)
{
    // Keys with Shift, Ctrl or the like are left to others; the keypad's flag alone is let through
    // so that its arrows work.
    if (!Drawable() || event->modifiers() & ~(Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a cursor yet, the first key puts it on the newest day (Home on
    // the first).
    const int at = FCursor >= 0 ? FCursor : FEnd - 1;
    const bool fresh = FCursor < 0;
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left: next = fresh ? at : at - 1; break;
    case Qt::Key_Right: next = fresh ? at : at + 1; break;
    case Qt::Key_Home: next = FBegin; break;
    case Qt::Key_End: next = FEnd - 1; break;
    // Page Up goes to later days and Page Down to earlier ones.
    case Qt::Key_PageUp: next = fresh ? at : PageStep(at, 1); break;
    case Qt::Key_PageDown: next = fresh ? at : PageStep(at, -1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // The clamp must come before the call: Left on the first of all points gives -1, which
    // SetCursor would take as a wish to remove the cursor.
    SetCursor(std::clamp(next, FBegin, FEnd - 1));
}

void TRateChart::mouseMoveEvent(QMouseEvent *event)
{
    SetCursor(NearestIndex(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void TRateChart::mousePressEvent(QMouseEvent *event)
{
    mouseMoveEvent(event);
    // Comes after the move handler, whose base class call marks the event as ignored.
    event->accept();
}

void TRateChart::leaveEvent(QEvent *event)
{
    // The pointer's cursor goes with it; the keyboard's stays with the focus.
    if (!hasFocus())
        SetCursor(-1);
    QWidget::leaveEvent(event);
}

void TRateChart::focusInEvent(QFocusEvent *event)
{
    update(); // the focus frame
    QWidget::focusInEvent(event);
}

void TRateChart::focusOutEvent(QFocusEvent *event)
{
    update();
    // The counterpart of leaveEvent: the cursor survives the loss of focus while the pointer is
    // over the chart, and goes once neither holds it.
    if (!underMouse())
        SetCursor(-1);
    QWidget::focusOutEvent(event);
}

QString TRateChart::CursorLabel(int index) const
{
    const TRatePoint &point = FSeries.Points[size_t(index)];
    const QString day = FSeries.Kind == TSeriesKind::Monthly
                            ? FLocale.toString(point.Day, QStringLiteral("MMM yyyy"))
                            : FLocale.toString(point.Day, QLocale::ShortFormat);
    return day + QStringLiteral("  ") + RateText(point.Rate);
}

QRectF TRateChart::CursorLabelRect(int index) const
{
    const QFontMetricsF metrics(font());
    const QSizeF size(metrics.horizontalAdvance(CursorLabel(index)) + 10, metrics.height() + 4);
    const QPointF at = PointAt(index);
    double left = at.x() + 8;
    // A label that would pass the right edge goes to the left of the cursor's line instead.
    if (left + size.width() > width() - 1)
        left = at.x() - 8 - size.width();
    left = std::max(left, 1.0);
    // At the plot's top, or at its bottom when the day's dot is up there.
    double top = FPlot.top();
    if (at.y() < top + size.height() + CursorDotRadius + 2)
        top = FPlot.bottom() - size.height();
    return {QPointF(left, top), size};
}

QRectF TRateChart::CursorArea(int index) const
{
    const QPointF at = PointAt(index);
    // This has to cover all that DrawCursor paints, or moving the cursor leaves traces. The strip
    // holds the line and the dot with 2 pixels to spare, 13 wide in all; a change to the dot, pens
    // or label must be matched here.
    const QRectF strip(at.x() - CursorDotRadius - 2, FPlot.top() - 1, 2 * CursorDotRadius + 4,
                       FPlot.height() + 2);
    return strip.united(CursorLabelRect(index)).adjusted(-2, -2, 2, 2);
}

// ---- Painting

void TRateChart::paintEvent(QPaintEvent *event)
{
    if (FLayoutDirty)
        UpdateLayout();
    QPainter painter(this);
    const TColours colours = ColoursOf(palette());
    painter.fillRect(rect(), colours.Background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (FSeries.Kind == TSeriesKind::Fixed || !Drawable()) {
        DrawSentence(painter, SummaryText());
    } else {
        // The order is that of the layers: the dots lie on the line, and the cursor with its label
        // covers them all.
        DrawAxes(painter);
        DrawLine(painter, event->region());
        DrawMarks(painter);
        DrawCursor(painter);
    }
    // The focus frame, drawn whether the focus came by key or click (a
    // style may draw its own only for the keyboard's), in the line's colour.
    if (hasFocus()) {
        const double ratio = painter.device()->devicePixelRatioF();
        painter.setPen(CosmeticPen(colours.Line, 1, ratio));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -1, -1));
    }
}

void TRateChart::DrawSentence(QPainter &painter, const QString &text) const
{
    painter.setPen(ColoursOf(palette()).Text);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void TRateChart::DrawAxes(QPainter &painter) const
{
    const double ratio = painter.device()->devicePixelRatioF();
    const TColours colours = ColoursOf(palette());
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    // The grid at the rate ticks, their labels at the left.
    for (const TTick &tick : FRateTicks) {
        painter.setPen(CosmeticPen(colours.Grid, 1, ratio));
        painter.drawLine(QPointF(FPlot.left(), tick.Position),
                         QPointF(FPlot.right(), tick.Position));
        painter.setPen(colours.Text);
        // The width is the one UpdateLayout reserved, the widest label and 6 pixels, so no label
        // is cut off.
        const QRectF label(0, tick.Position - metrics.height() / 2, FPlot.left() - TickLength - 2,
                           metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, tick.Label);
    }
    // The date ticks below the plot.
    const QPen axis = CosmeticPen(colours.Text, 1, ratio);
    for (const TTick &tick : FDayTicks) {
        painter.setPen(axis);
        painter.drawLine(QPointF(tick.Position, FPlot.bottom()),
                         QPointF(tick.Position, FPlot.bottom() + TickLength));
        if (tick.Label.isEmpty())
            continue;
        const double w = metrics.horizontalAdvance(tick.Label);
        // The same placing as in MakeDayTicks, which decided by it which labels have room; the two
        // must change together.
        const double left = std::clamp(tick.Position - w / 2, 2.0, width() - 2 - w);
        painter.setPen(colours.Text);
        painter.drawText(QRectF(left, FPlot.bottom() + TickLength + 1, w + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, tick.Label);
    }
    painter.setPen(axis);
    painter.drawLine(FPlot.bottomLeft(), FPlot.bottomRight());
    painter.drawLine(FPlot.bottomLeft(), FPlot.topLeft());
    if (!FCaption.isEmpty()) {
        painter.setPen(colours.Text);
        painter.drawText(QRectF(FPlot.left(), 2, FPlot.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, FCaption);
    }
}

void TRateChart::DrawLine(QPainter &painter, const QRegion &exposed) const
{
    // A line of more days than device pixel columns is a hairline of one
    // device pixel at any ratio: a wider one would blot the columns
    // together, and Qt's stroker takes some fifty times as long for it as
    // its hairline path (7,000 days: 26 ms at 200 %, against 0.5 ms).
    const double ratio = painter.device()->devicePixelRatioF();
    // The ratio of 1 leaves the width at a single device pixel, where the other pen is 2 widget
    // pixels wide.
    painter.setPen(FLineDense ? CosmeticPen(ColoursOf(palette()).Line, 1, 1)
                              : CosmeticPen(ColoursOf(palette()).Line, 2, ratio));
    painter.setBrush(Qt::NoBrush);
    // Two strips far apart have a wide bounding rectangle too, so a long jump of the cursor
    // redraws the whole line.
    if (exposed.boundingRect().width() * 2 > FPlot.width() || exposed.rectCount() > 4) {
        painter.drawPolyline(FLine);
        return;
    }
    // A cursor's strips: only the stretch of the line that crosses each,
    // with a vertex beyond it on either side, clipped to it, so that a
    // move does not stroke thousands of days to show a few.
    const auto byX = [](const QPointF &vertex, double x) { return vertex.x() < x; };
    const double margin = 4;
    painter.save();
    for (const QRect &area : exposed) {
        const auto from = std::lower_bound(FLine.begin(), FLine.end(), area.left() - margin, byX);
        const auto to = std::lower_bound(from, FLine.end(), area.right() + 1 + margin, byX);
        // One vertex before the strip and one after it, so that the pieces crossing its edges are
        // drawn in full; the clip cuts them off.
        const qsizetype first = std::max<qsizetype>(0, (from - FLine.begin()) - 1);
        const qsizetype last = std::min<qsizetype>(FLine.size(), (to - FLine.begin()) + 1);
        if (last - first < 2)
            continue;
        painter.setClipRect(area);
        painter.drawPolyline(FLine.constData() + first, int(last - first));
    }
    painter.restore();
}

void TRateChart::DrawMarks(QPainter &painter) const
{
    const double ratio = painter.device()->devicePixelRatioF();
    const TColours colours = ColoursOf(palette());
    const QFontMetricsF metrics(font());
    const std::vector<TRatePoint> &points = FSeries.Points;
    // The lowest's value below its dot, the highest's above, the latest's
    // beside it unless it is one of those or its value would cover theirs.
    std::vector<QRectF> taken;
    // Positive places the value above the dot, negative below, zero to its upper left. The dot is
    // drawn first and stays even when the value has to give way to one already placed.
    const auto mark = [&](int index, int where) {
        const QPointF at = PointAt(index);
        painter.setPen(CosmeticPen(colours.Background, 1.5, ratio));
        painter.setBrush(colours.Line);
        painter.drawEllipse(at, DotRadius, DotRadius);
        const QString text = RateText(points[size_t(index)].Rate);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        QPointF corner;
        if (where > 0)
            corner = {at.x() - size.width() / 2, at.y() - DotRadius - 2 - size.height()};
        else if (where < 0)
            corner = {at.x() - size.width() / 2, at.y() + DotRadius + 2};
        else
            corner = {at.x() - DotRadius - 4 - size.width(), at.y() - size.height() - 2};
        // Near an edge the value is shifted to stay within the chart, which may bring it over
        // another; hence the test comes after.
        corner.setX(std::clamp(corner.x(), FPlot.left() + 2, width() - 2 - size.width()));
        corner.setY(std::clamp(corner.y(), 0.0, height() - size.height()));
        const QRectF box(corner, size);
        for (const QRectF &other : taken)
            if (other.intersects(box))
                return;
        taken.push_back(box);
        painter.setPen(colours.Text);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    // The order is the precedence, since a later value yields to an earlier one. In a flat series
    // lowest and highest are the same point and are marked once.
    mark(FHighest, 1);
    if (FLowest != FHighest)
        mark(FLowest, -1);
    if (FEnd - 1 != FHighest && FEnd - 1 != FLowest)
        mark(FEnd - 1, 0);
    painter.setBrush(Qt::NoBrush);
}

void TRateChart::DrawCursor(QPainter &painter) const
{
    const double ratio = painter.device()->devicePixelRatioF();
    if (FCursor < 0)
        return;
    const TColours colours = ColoursOf(palette());
    const QPointF at = PointAt(FCursor);
    painter.setPen(CosmeticPen(colours.Text, 1, ratio));
    painter.drawLine(QPointF(at.x(), FPlot.top()), QPointF(at.x(), FPlot.bottom()));
    painter.setPen(CosmeticPen(colours.Background, 1.5, ratio));
    painter.setBrush(colours.Text);
    painter.drawEllipse(at, CursorDotRadius, CursorDotRadius);
    const QRectF label = CursorLabelRect(FCursor);
    painter.setPen(CosmeticPen(colours.Text, 1, ratio));
    // The filled box hides the line and values beneath, so that the label stays readable.
    painter.setBrush(colours.Background);
    painter.drawRoundedRect(label.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(colours.Text);
    painter.drawText(label, Qt::AlignCenter, CursorLabel(FCursor));
    painter.setBrush(Qt::NoBrush);
}
