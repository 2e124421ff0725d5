#pragma once

#include <QString>

#include <functional>
#include <optional>

// The typed search of a currency picker: characters typed in quick
// succession form a search text that selects the first entry beginning with
// it. Times are milliseconds of any monotonic clock.
class TTypedSearch
{
public:
    // A pause this long or longer starts a new search.
    static constexpr qint64 Pause = 500;

    // Every character key (Backspace, Tab and Escape included) comes here
    // first: after a pause the search text starts anew.
    void KeyPressed(qint64 now);

    // Backspace: drops the last character, if any.
    void Backspace();

    // The search text followed by the typed characters is the candidate.
    // Returns the position of the first of count entries (entry gives them
    // one by one) that begins with it, letter case ignored, and makes the
    // candidate the search text; returns -1 and keeps the search text when
    // no entry does.
    int Type(const QString &characters, int count, const std::function<QString(int)> &entry);

private:
    QString FText;
    std::optional<qint64> FLastKey;
};
