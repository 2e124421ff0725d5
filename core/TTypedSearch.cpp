/*
 * Grows a prefix key by key: KeyPressed first drops a stale one, then Type extends it only while
 * some entry still matches.
 */
#include "core/TTypedSearch.h"

void TTypedSearch::KeyPressed(qint64 now)
{
    if (!FLastKey || now - *FLastKey >= Pause)
        FText.clear();
    FLastKey = now;
}

void TTypedSearch::Backspace()
{
    // An empty text stays empty.
    FText.chop(1);
}

int TTypedSearch::Type(const QString &characters, int count,
                       const std::function<QString(int)> &entry)
{
    const QString candidate = FText + characters;
    for (int i = 0; i < count; ++i) {
        if (entry(i).startsWith(candidate, Qt::CaseInsensitive)) {
            FText = candidate;
            return i;
        }
    }
    return -1;
}
