#include "controls/TPickerModel.h"

#include <QtMath>

#include <algorithm>
#include <array>

TPickerModel::TPickerModel(QObject *parent) : QAbstractListModel(parent)
{
}

void TPickerModel::SetSource(int count, TSource source, TCodes codes)
{
    beginResetModel();
    FSourceCount = source ? qMax(count, 0) : 0;
    FSource = std::move(source);
    FCodes = std::move(codes);
    endResetModel();
}

TPickerEntry TPickerModel::Entry(int position) const
{
    return position < 0 || position >= FSourceCount ? TPickerEntry() : FSource(position);
}

QString TPickerModel::Code(int position) const
{
    return position < 0 || position >= FSourceCount || !FCodes ? QString() : FCodes(position);
}

int TPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FSourceCount;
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
    case CodeRole: return Code(index.row());
    default: return {};
    }
}

bool TPickerModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // All of them (a combo box's clear()): the source's entries keep their
    // positions, so there is nothing else to take away.
    if (parent.isValid() || row != 0 || count != rowCount() || count < 1)
        return false;
    SetSource(0, {});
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
    QString previous;
    // Every table a download may bring is measured whole; a longer local
    // file over its first entries (one cut further down shows whole in its
    // tooltip).
    const int examined = qMin(rowCount(), MaxMeasuredEntries);
    for (int i = 0; i < examined; ++i) {
        QString text = Entry(i).Text;
        // A long table of one line over and over (an old file, say) has
        // one width.
        if (i > 0 && text == previous)
            continue;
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
        } else {
            const int bound = slack * int(text.size());
            least = qMax(least, sum - bound);
            if (sum + bound >= least)
                candidates.push_back({sum + bound, i});
        }
        previous = std::move(text);
    }
    std::erase_if(candidates, [least](const TCandidate &c) { return c.Most < least; });
    std::sort(candidates.begin(), candidates.end(),
              [](const TCandidate &a, const TCandidate &b) { return a.Most > b.Most; });
    // Texts that all could be the widest are measured whole up to a
    // number; past it the widest of their bounds stands in (a list then a
    // few pixels wider than it needs, never narrower).
    constexpr int MaxMeasured = 256;
    int measured = 0;
    for (const TCandidate &candidate : candidates) {
        if (candidate.Most < widest)
            break;
        if (++measured > MaxMeasured)
            return qMax(widest, candidate.Most);
        widest = qMax(widest, metrics.horizontalAdvance(Entry(candidate.Position).Text));
    }
    return widest;
}
