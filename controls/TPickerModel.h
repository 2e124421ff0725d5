#pragma once

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QString>

#include <functional>
#include <vector>

// One entry of a currency picker: its text and the index of its coin in the
// picker's image list (-1: none).
struct TPickerEntry
{
    QString Text;
    int ImageIndex = -1;
};

// A currency picker's entries. A rate file may have hundreds of thousands of
// lines, and an item object per line and picker would cost more than half a
// kilobyte each; so the entries are described by a source that makes an
// entry when it is asked for (from the rate table, say) and that the model
// holds nothing of.
class TPickerModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Where an entry keeps the index of its coin in the image list.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // Where an entry keeps its currency code.
    static constexpr int CodeRole = Qt::UserRole + 2;

    using TSource = std::function<TPickerEntry(int position)>;
    using TCodes = std::function<QString(int position)>;

    explicit TPickerModel(QObject *parent = nullptr);

    // Replaces every entry by count entries of the source, whose currency
    // codes the codes give (none without them).
    void SetSource(int count, TSource source, TCodes codes = {});
    TPickerEntry Entry(int position) const; // empty for a position out of range
    QString Code(int position) const;       // empty for a position out of range

    // The width of the widest entry's text in the font, as
    // metrics.horizontalAdvance gives it, among the first MaxMeasuredEntries.
    int WidestTextWidth(const QFontMetrics &metrics) const;
    static constexpr int MaxMeasuredEntries = 65536;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    int FSourceCount = 0;
    TSource FSource;
    TCodes FCodes;
};
