#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The search of a currency picker's open list: finds entries by any part of
// their code, their name or the name of a country that uses the currency, in
// the edition's language and in English, letter case and accents ignored.
// Every word of the search text must be found in one of them. The keys are
// made on the first search, not when the entries are given: a list nobody
// searches costs nothing.
class TCurrencySearch
{
public:
    // A long local rate file is searched over its first entries only.
    static constexpr int MaxSearchedEntries = 65536;

    using TText = std::function<QString(int position)>;

    // count entries; code gives an entry's currency code, text what the
    // entry shows (its name, or the name a source gave an unknown code).
    void SetEntries(int count, TText code, TText text);

    struct TResult
    {
        // The matching entries' positions: those whose code begins with the
        // search text first, then those whose names match (where a word
        // begins, then anywhere), then those that a country's name matches
        // (the same), each in list order.
        QList<int> Matches;
        // With no entry matching: the known ISO 4217 codes that would match
        // but that no entry has (no source rates them), in code order.
        QStringList Unrated;
    };
    TResult Find(const QString &text) const;

    // The text as it is compared: decomposed, without its accents, case
    // folded ("Türkei" and "turkei" are the same).
    static QString Fold(QStringView text);

private:
    struct TKey
    {
        QString Code;      // folded (as given for an unrated one)
        QString Names;     // code, entry text and names, folded, one a line
        QString Countries; // the countries' names, folded, one a line
    };
    void Prepare() const;
    void PrepareUnrated() const;
    // Every word in the names (or the countries, when they count), at a
    // word's beginning when wordStart.
    static bool Matches(const TKey &key, const QStringList &words, bool countries, bool wordStart);

    int FCount = 0;
    TText FCode;
    TText FText;
    mutable bool FPrepared = false;
    mutable std::vector<TKey> FKeys;      // distinct entries
    mutable std::vector<int> FKeyOfEntry; // index into FKeys per searched entry
    mutable bool FUnratedPrepared = false;
    mutable std::vector<TKey> FUnratedKeys; // ISO codes no entry has
};
