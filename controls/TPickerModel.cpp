#include "controls/TPickerModel.h"

#include <QtMath>

#include <algorithm>
#include <array>

TPickerModel::TPickerModel(QObject *parent) : QAbstractListModel(parent)
{
}

void TPickerModel::SetSource(int count, TSource source)
{
    beginResetModel();
    FSourceCount = source ? qMax(count, 0) : 0;
    FSource = std::move(source);
    FAdded.clear();
    FChangedSource.clear();
    endResetModel();
}

int TPickerModel::Append()
{
    const int position = rowCount();
    beginInsertRows(QModelIndex(), position, position);
    FAdded.emplace_back();
    endInsertRows();
    return position;
}

TPickerEntry TPickerModel::Entry(int position) const
{
    if (position < 0 || position >= rowCount())
        return {};
    if (position >= FSourceCount)
        return FAdded[size_t(position - FSourceCount)];
    const auto changed = FChangedSource.constFind(position);
    return changed != FChangedSource.cend() ? *changed : FSource(position);
}

TPickerEntry &TPickerModel::Changed(int position)
{
    if (position >= FSourceCount)
        return FAdded[size_t(position - FSourceCount)];
    auto changed = FChangedSource.find(position);
    if (changed == FChangedSource.end())
        changed = FChangedSource.insert(position, FSource(position));
    return *changed;
}

void TPickerModel::SetText(int position, const QString &text)
{
    if (position < 0 || position >= rowCount())
        return;
    Changed(position).Text = text;
    const QModelIndex at = index(position);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

void TPickerModel::SetImageIndex(int position, int imageIndex)
{
    if (position < 0 || position >= rowCount())
        return;
    Changed(position).ImageIndex = imageIndex;
    const QModelIndex at = index(position);
    emit dataChanged(at, at, {ImageIndexRole});
}

int TPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FSourceCount + int(FAdded.size());
}

QVariant TPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: return Entry(index.row()).Text;
    case ImageIndexRole: return Entry(index.row()).ImageIndex;
    default: return {};
    }
}

bool TPickerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        SetText(index.row(), value.toString());
    else if (role == ImageIndexRole)
        SetImageIndex(index.row(), value.toInt());
    else
        return false;
    return true;
}

bool TPickerModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Only at the end: the source's entries keep their positions.
    if (parent.isValid() || row != rowCount() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    FAdded.resize(FAdded.size() + size_t(count));
    endInsertRows();
    return true;
}

bool TPickerModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // All of them (a combo box's clear()), or some of the added ones at
    // the end.
    if (parent.isValid() || count < 1 || row < 0 || row + count != rowCount())
        return false;
    if (row == 0) {
        SetSource(0, {});
        return true;
    }
    if (row < FSourceCount)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    FAdded.resize(size_t(row - FSourceCount));
    endRemoveRows();
    return true;
}

int TPickerModel::WidestTextWidth(const QFontMetrics &metrics) const
{
    // Measuring every text whole shapes each (a couple of microseconds a
    // text: 40 ms for the 17,576 entries of the largest table). A text of
    // plain Latin-1 characters is about as wide as the sum of its
    // characters' advances, measured once each; kerning and ligatures move
    // it by far less than a quarter of the font's height a character. So
    // each text's width lies within those bounds of its sum, and only the
    // texts that could still be the widest are measured whole.
    std::array<int, 256> advances;
    advances.fill(-1);
    const int slack = qMax(1, qCeil(metrics.height() / 4.0));
    struct TCandidate
    {
        int Most; // the width the text can have at most
        int Position;
    };
    std::vector<TCandidate> candidates;
    int widest = 0; // measured whole
    int least = 0;  // a width that some text surely has
    for (int i = 0, n = rowCount(); i < n; ++i) {
        const QString text = Entry(i).Text;
        int sum = 0;
        bool plain = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Controls and the soft hyphen are drawn (or not) as the
            // shaping decides; anything beyond Latin-1 may be joined.
            if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff) {
                plain = false;
                break;
            }
            int &advance = advances[u];
            if (advance < 0)
                advance = metrics.horizontalAdvance(c);
            sum += advance;
        }
        if (!plain) {
            widest = qMax(widest, metrics.horizontalAdvance(text));
            least = qMax(least, widest);
            continue;
        }
        const int bound = slack * int(text.size());
        least = qMax(least, sum - bound);
        if (sum + bound >= least)
            candidates.push_back({sum + bound, i});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const TCandidate &a, const TCandidate &b) { return a.Most > b.Most; });
    for (const TCandidate &candidate : candidates) {
        if (candidate.Most < widest)
            break;
        widest = qMax(widest, metrics.horizontalAdvance(Entry(candidate.Position).Text));
    }
    return widest;
}
