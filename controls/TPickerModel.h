#pragma once

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHash>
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
// kilobyte each; so the bulk of the entries is described by a source that
// makes an entry when it is asked for (from the rate table, say) and that
// the model holds nothing of. Entries added one by one follow the source's
// and are held here, as are entries whose text or picture was changed.
class TPickerModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Where an entry keeps the index of its coin in the image list.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    using TSource = std::function<TPickerEntry(int position)>;

    explicit TPickerModel(QObject *parent = nullptr);

    // Replaces every entry by count entries of the source.
    void SetSource(int count, TSource source);
    // Appends an empty entry; returns its position.
    int Append();
    TPickerEntry Entry(int position) const; // empty for a position out of range
    void SetText(int position, const QString &text);
    void SetImageIndex(int position, int imageIndex);

    // The width of the widest entry's text in the font, as
    // metrics.horizontalAdvance gives it.
    int WidestTextWidth(const QFontMetrics &metrics) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    TPickerEntry &Changed(int position);

    int FSourceCount = 0;
    TSource FSource;
    std::vector<TPickerEntry> FAdded;        // the entries after the source's
    QHash<int, TPickerEntry> FChangedSource; // source entries changed since
};
