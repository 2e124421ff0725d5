#include "controls/TPickerModel.h"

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
