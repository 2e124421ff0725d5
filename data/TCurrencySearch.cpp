#include "data/TCurrencySearch.h"

#include "data/U_Data.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// What a code is searched in: its entry text and its name in both
// languages; and the names of its countries in both. Folded, one a line (no
// search word holds a line break, so none matches across two).
// The folded lines, each also as German writes its umlauts without the
// dots ("Südafrika" is found as "sudafr" and as "suedafr").
QString Folded(QStringList parts)
{
    parts.removeDuplicates();
    const QString text = parts.join(QLatin1Char('\n'));
    QString spelled = text;
    for (const auto &[umlaut, letters] :
         {std::pair{u'ä', "ae"}, std::pair{u'ö', "oe"}, std::pair{u'ü', "ue"},
          std::pair{u'Ä', "Ae"}, std::pair{u'Ö', "Oe"}, std::pair{u'Ü', "Ue"}})
        spelled.replace(QChar(umlaut), QLatin1String(letters));
    return TCurrencySearch::Fold(spelled == text ? text : text + QLatin1Char('\n') + spelled);
}

QString Names(const QString &code, const QString &text)
{
    const int row = GetCurrencyIndex(code);
    return Folded({code, text, GetCurrencyDescription(row), GetCurrencyEnglishDescription(row)});
}

QString Countries(const QString &code)
{
    QStringList parts;
    for (const TCurrencyCountry &country : CurrencyCountries(code))
        parts << country.Name << country.English;
    return Folded(parts);
}

} // namespace

QString TCurrencySearch::Fold(QStringView text)
{
    // Plain ASCII, as most codes and English names are, needs no
    // decomposition (a long local file's keys are made the faster).
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toLower();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            bare += c;
    QString folded = bare.toCaseFolded();
    // Simple case folding keeps the sharp s; "Strasse" and "Straße" are one.
    folded.replace(QChar(0xdf), QLatin1String("ss"));
    return folded;
}

void TCurrencySearch::SetEntries(int count, TText code, TText text)
{
    FCount = code && text ? qMax(count, 0) : 0;
    FCode = std::move(code);
    FText = std::move(text);
    FPrepared = false;
    FKeys.clear();
    FKeyOfEntry.clear();
    FUnratedPrepared = false;
    FUnratedKeys.clear();
}

void TCurrencySearch::Prepare() const
{
    if (FPrepared)
        return;
    FPrepared = true;
    // An entry is its code and its text; a long list of one line over and
    // over has one key.
    QHash<QString, int> known;
    const int searched = qMin(FCount, MaxSearchedEntries);
    FKeyOfEntry.reserve(size_t(searched));
    for (int i = 0; i < searched; ++i) {
        const QString code = FCode(i);
        const QString text = FText(i);
        const QString id = code + QLatin1Char('\n') + text;
        auto found = known.constFind(id);
        if (found == known.constEnd()) {
            found = known.insert(id, int(FKeys.size()));
            FKeys.push_back({Fold(code), Names(code, text), Countries(code)});
        }
        FKeyOfEntry.push_back(*found);
    }
}

void TCurrencySearch::PrepareUnrated() const
{
    if (FUnratedPrepared)
        return;
    FUnratedPrepared = true;
    QSet<QString> listed;
    for (const TKey &key : FKeys)
        listed.insert(key.Code);
    for (int row = CurrencyCount; row < UnknownCurrencyRow(); ++row) {
        const QString code = IsoCurrencyCode(row);
        const QString folded = Fold(code);
        if (listed.contains(folded))
            continue;
        FUnratedKeys.push_back({code, Names(code, CurrencyEntryText(code)), Countries(code)});
    }
}

namespace {

// Whether the word is in the text; at the beginning of one of its words
// only, when wordStart.
bool Holds(const QString &text, const QString &word, bool wordStart)
{
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
        if (!wordStart || at == 0 || !text.at(at - 1).isLetterOrNumber())
            return true;
    return false;
}

} // namespace

bool TCurrencySearch::Matches(const TKey &key, const QStringList &words, bool countries,
                              bool wordStart)
{
    for (const QString &word : words)
        if (!Holds(key.Names, word, wordStart)
            && !(countries && Holds(key.Countries, word, wordStart)))
            return false;
    return true;
}

TCurrencySearch::TResult TCurrencySearch::Find(const QString &text) const
{
    TResult result;
    const QString folded = Fold(text).simplified();
    if (folded.isEmpty())
        return result;
    Prepare();
    const QStringList words = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each distinct entry is compared once, for its rank: 0 its code
    // begins with the text; 1 its names hold every word at a word's
    // beginning, 2 anywhere; 3 and 4 the same with its countries' names.
    // So "nai" finds the naira before the Ghanaian cedi, and "turk" the
    // Turkish lira before the US dollar of the Turks and Caicos Islands.
    constexpr char Unknown = -1, NoMatch = 5;
    std::vector<char> ranks(FKeys.size(), Unknown);
    std::array<QList<int>, NoMatch> ranked;
    for (int i = 0; i < int(FKeyOfEntry.size()); ++i) {
        const int k = FKeyOfEntry[size_t(i)];
        char &rank = ranks[size_t(k)];
        if (rank == Unknown) {
            const TKey &key = FKeys[size_t(k)];
            rank = key.Code.startsWith(folded)         ? 0
                   : Matches(key, words, false, true)  ? 1
                   : Matches(key, words, false, false) ? 2
                   : Matches(key, words, true, true)   ? 3
                   : Matches(key, words, true, false)  ? 4
                                                       : NoMatch;
        }
        if (rank != NoMatch)
            ranked[size_t(rank)].append(i);
    }
    for (const QList<int> &positions : ranked)
        result.Matches += positions;
    if (!result.Matches.isEmpty())
        return result;
    PrepareUnrated();
    for (const TKey &key : FUnratedKeys)
        if (Matches(key, words, true, false))
            result.Unrated.append(key.Code);
    return result;
}
