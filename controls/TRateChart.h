#pragma once

#include "core/TRateSeries.h"

#include <QDate>
#include <QLocale>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

// A pair's rate over time, drawn with QPainter: the rate per day as a line
// (a monthly series as steps) over a date axis along the bottom and a rate
// axis at the left, in the locale's short date and number formats, with the
// range's lowest, highest and latest day marked. A parity fixed by law and
// a series without days are a sentence instead. A cursor, moved by the
// pointer or the keys (Left/Right a day, Home/End the range's ends, Page
// Up/Down a month or a tenth of the range), shows one day's date and rate.
// What depends only on the series, the range and the size is worked out
// once for them, not per paint; a move of the cursor repaints only the two
// strips it leaves and enters.
class TRateChart : public QWidget
{
    Q_OBJECT

public:
    // The locale of the user's formats, as read when the program starts.
    explicit TRateChart(QLocale locale = QLocale(), QWidget *parent = nullptr);
    ~TRateChart() override;

    // Days without a date or a finite rate, and days out of order, are
    // left out.
    void SetSeries(const TRateSeries &series);
    void SetRange(TChartRange range);

    const TRateSeries &Series() const { return FSeries; }
    TChartRange Range() const { return FRange; }
    const QLocale &Locale() const { return FLocale; }

    // The points of the range: indices into Series().Points, [RangeBegin,
    // RangeEnd); empty for a fixed series.
    int RangeBegin() const { return FBegin; }
    int RangeEnd() const { return FEnd; }
    // The day under the cursor, an index into Series().Points; -1: none.
    int Cursor() const { return FCursor; }
    // Puts the cursor on a point of the range (clamped to it); -1 hides it.
    void SetCursor(int index);

    // The day the pointer would show at a point of the chart (-1: none),
    // and the strip of the plot that shows a day: from halfway to the day
    // before to halfway to the day after.
    int DayAt(QPointF point) const;
    QRectF DayArea(int index) const;

    // What the chart says in words: the accessible name ("EUR/USD rate
    // history"), the range summed up, and one day's date and rate.
    QString NameText() const;
    QString SummaryText() const;
    QString PointText(int index) const;
    // A rate, a day, as the chart writes them in its texts.
    QString RateText(double rate) const;
    QString DayText(QDate day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The cursor moved to another day, or was hidden (-1).
    void cursorMoved(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct TTick
    {
        double Position; // x or y in widget coordinates
        QString Label;
    };

    // What depends on the series and the range alone.
    void UpdateRange();
    // What depends on those and the size, font and palette: the layout, the
    // ticks, the line in widget coordinates, the marks.
    void UpdateLayout();
    // The layout is a cache of what the series, range and size give.
    void EnsureLayout() const;
    void MakeRateTicks();
    void MakeDayTicks();
    void MakeLine();

    bool Drawable() const; // a line to draw: a daily or monthly series with days
    double XOfDay(double julianDay) const;
    double YOfRate(double rate) const;
    QPointF PointAt(int index) const;
    int NearestIndex(double x) const;
    int PageStep(int index, int direction) const;
    // The strip the cursor's rule, dot and label take at a point.
    QRectF CursorArea(int index) const;
    QRectF CursorLabelRect(int index) const;
    QString CursorLabel(int index) const;
    void NotifyTextsChanged();

    void DrawAxes(QPainter &painter) const;
    void DrawLine(QPainter &painter, const QRegion &exposed) const;
    void DrawMarks(QPainter &painter) const;
    void DrawCursor(QPainter &painter) const;
    void DrawSentence(QPainter &painter, const QString &text) const;

    QLocale FLocale;
    TRateSeries FSeries;
    TChartRange FRange = TChartRange::Year;
    int FBegin = 0;
    int FEnd = 0;
    int FCursor = -1;
    int FLowest = -1;
    int FHighest = -1;
    int FRateDecimals = 4; // of the texts and marks, from the series' size
    // The range's time span in Julian days: [FFirstDay, FLastDay]; a
    // monthly range runs to the end of its last month.
    double FFirstDay = 0;
    double FLastDay = 0;

    // The layout, for the current size.
    QRectF FPlot;
    double FRateLow = 0;
    double FRateHigh = 1;
    std::vector<TTick> FRateTicks;
    std::vector<TTick> FDayTicks;
    QPolygonF FLine;         // reduced to a few vertices per pixel column
    bool FLineDense = false; // more days than device pixel columns
    bool FLayoutDirty = true;
    QString FCaption; // over the plot ("Monthly rates"), or empty
};
