/*
 * Presents a rate chart to assistive technology as a chart element with one list item per day of
 * the range. The day items are made on request, registered with Qt's accessibility cache and
 * remembered by id, so repeated requests for a day get the same item. They hold no text or
 * geometry and ask the chart each time. Child numbers count from the start of the range, while the
 * chart's cursor and the items use indices into the whole series, so calls crossing between the
 * two add or subtract RangeBegin(). The free functions install this interface and send events when
 * the days or the cursor change.
 */
#include "controls/TRateChartAccessible.h"

#include "controls/TRateChart.h"
#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace {

// One day of the chart, a child of its interface with no object of its own.
class TRatePointAccessible : public QAccessibleInterface
{
public:
    TRatePointAccessible(TRateChart *chart, int index) : FChart(chart), FIndex(index) {}

    bool isValid() const override
    {
        // The range is half-open: with days 30 to 60, index 30 is valid and 60 is not. The pointer
        // turns null once the chart is destroyed, so an item still held then reports itself
        // invalid.
        return FChart && FIndex >= FChart->RangeBegin() && FIndex < FChart->RangeEnd();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FChart ? FChart->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return FChart ? QAccessible::queryAccessibleInterface(FChart.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isValid())
            return FChart->PointText(FIndex);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The day's strip of the plot, on the screen.
        const QRect area = FChart->DayArea(FIndex).toAlignedRect();
        // Only the corner needs mapping, as the size is the same in widget and screen coordinates.
        return {FChart->mapToGlobal(area.topLeft()), area.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // The cursor's day stays selected when the chart loses the keyboard focus, but is focused
        // only while the chart has it.
        const bool current = FChart->Cursor() == FIndex;
        state.focused = current && FChart->hasFocus();
        state.selected = current;
        state.invisible = !FChart->isVisible();
        return state;
    }

    int Index() const { return FIndex; }

private:
    QPointer<TRateChart> FChart;
    int FIndex; // into the series' points
};

class TRateChartAccessible : public QAccessibleWidget
{
public:
    explicit TRateChartAccessible(TRateChart *chart) : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }
    ~TRateChartAccessible() override { ForgetDays(); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // A name set on the widget takes precedence over the one made from the pair.
            return Chart()->accessibleName().isEmpty() ? Chart()->NameText()
                                                       : Chart()->accessibleName();
        case QAccessible::Description: return Chart()->SummaryText();
        default: return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override
    {
        return Chart()->Series().Kind == TSeriesKind::Fixed
                   ? 0
                   : Chart()->RangeEnd() - Chart()->RangeBegin();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // With a range starting at point 30, child 5 is point 35.
        const int point = Chart()->RangeBegin() + index;
        auto known = FDays.find(point);
        // A remembered id may outlive its interface, so it is looked up again; if nothing is
        // found, a new item replaces the entry below.
        if (known != FDays.end())
            if (QAccessibleInterface *day = QAccessible::accessibleInterface(known->second))
                return day;
        auto *day = new TRatePointAccessible(Chart(), point);
        // Registering hands the item to Qt's cache. It has no QObject to be found by, so the id is
        // the way back to it.
        FDays[point] = QAccessible::registerAccessibleInterface(day);
        return day;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *day = dynamic_cast<const TRatePointAccessible *>(child);
        // An interface of another kind, a null one or a day outside the current range has no place
        // among the children.
        if (!day || !day->isValid())
            return -1;
        return day->Index() - Chart()->RangeBegin();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int day = Chart()->DayAt(Chart()->mapFromGlobal(QPoint(x, y)));
        return day >= 0 && childCount() > 0 ? child(day - Chart()->RangeBegin()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int cursor = Chart()->Cursor();
        if (!Chart()->hasFocus() || cursor < 0)
            return nullptr;
        return child(cursor - Chart()->RangeBegin());
    }

    // The old days' interfaces go: their indices may now be other days.
    void ForgetDays()
    {
        // The map is emptied before anything is deleted, so no lookup during the deletions can
        // meet an old id.
        const std::map<int, QAccessible::Id> days = std::exchange(FDays, {});
        for (const auto &[point, id] : days)
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
    }

private:
    // The cast holds because the constructor accepts nothing but a TRateChart.
    TRateChart *Chart() const { return static_cast<TRateChart *>(widget()); }

    // The days asked for so far, by their index into the series' points;
    // Qt's cache owns their interfaces.
    mutable std::map<int, QAccessible::Id> FDays;
};

QAccessibleInterface *RateChartFactory(const QString &, QObject *object)
{
    auto *chart = qobject_cast<TRateChart *>(object);
    return chart ? new TRateChartAccessible(chart) : nullptr;
}

// The chart's interface, if Qt has made one yet: a chart nobody asked about
// needs no events.
TRateChartAccessible *InterfaceOf(TRateChart *chart)
{
    // The query below creates an interface when the cache has none, so this test is what spares
    // the work while no assistive technology is active.
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<TRateChartAccessible *>(QAccessible::queryAccessibleInterface(chart));
}

} // namespace

void MarkAsRateChart(TRateChart *chart)
{
    InstallFactoryOnce<&RateChartFactory>();
    ForgetOtherInterface<TRateChartAccessible>(chart);
}

void RateChartDaysChanged(TRateChart *chart)
{
    TRateChartAccessible *chartInterface = InterfaceOf(chart);
    if (!chartInterface)
        return;
    // The old items must go before the events are sent: a client may ask for children in response
    // and must get the new days. The chart's range has to be up to date by then too.
    chartInterface->ForgetDays();
    QAccessibleEvent reordered(chart, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    QAccessibleEvent named(chart, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent described(chart, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void RateChartCursorMoved(TRateChart *chart)
{
    TRateChartAccessible *chartInterface = InterfaceOf(chart);
    // A hidden cursor (-1) has no child to name, and a chart without the focus must not claim it.
    if (!chartInterface || !chart->hasFocus() || chart->Cursor() < 0)
        return;
    QAccessibleEvent focused(chart, QAccessible::Focus);
    // The event takes a child number, not a point index: cursor 35 in a range starting at 30 gives
    // child 5, the same day focusChild() returns.
    focused.setChild(chart->Cursor() - chart->RangeBegin());
    QAccessible::updateAccessibility(&focused);
}
