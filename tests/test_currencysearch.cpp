// The open list's search without a widget, over the list a first start
// shows (the starter rates with the starter UN table beside them), in the
// edition the test is linked as.

#include "TestConfig.h"

#include "core/Edition.h"
#include "core/TConverter.h"
#include "core/U_WorldRates.h"
#include "data/TCurrencySearch.h"
#include "data/U_Data.h"

#include <QtTest>

namespace {

// Compared by address: Edition() hands out a reference to the edition object itself, so no field
// has to be looked at.
const bool German = &Edition() == &GermanEdition();

} // namespace

// One converter and one search are filled in initTestCase and shared by the tests over the starter
// list; tests that need other entries make a search of their own. Find answers with indices into
// the converter's lines, in the order they are to be shown, and separately with the codes it knows
// but has no line for.
class TestCurrencySearch : public QObject
{
    Q_OBJECT

    TConverter FConverter{Edition().OwnSeparator};
    // Keeps functions that read FConverter, and is declared after it so that it is destroyed
    // first.
    TCurrencySearch FSearch;

    // Turns an index from Matches back into a code, so the rows can name currencies and need not
    // know their positions.
    QString Code(int i) const { return FConverter.Code(i).toString(); }

private slots:
    void initTestCase()
    {
        TMergedRates merged = ReadMergedRates(QStringLiteral(VALLUMO_STARTER_RATES),
                                              QStringLiteral(VALLUMO_STARTER_WORLD_RATES));
        // Rates and origins are handed over together, since they belong to each other by index.
        // This has to happen before SetEntries below, which is given the count.
        FConverter.SetRates(std::move(merged.Rates), std::move(merged.Origins));
        // Pins the size of the merged starter tables; a currency added to or dropped from them
        // changes this number.
        QCOMPARE(FConverter.Count(), 151);
        // The search gets a count and two functions, one for an entry's code and one for its
        // displayed text, and asks them only when it needs them.
        FSearch.SetEntries(
            int(FConverter.Count()), [this](int i) { return Code(i); },
            [this](int i) {
                return CurrencyEntryText(FConverter.Code(i), FConverter.Origin(i).Name);
            });
    }

    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("capitals") << "USD"
                                  << "usd";
        QTest::newRow("umlaut") << "Türkei"
                                << "turkei";
        QTest::newRow("accents") << "Perú, São Tomé"
                                 << "peru, sao tome";
        // Folding can lengthen a text: one letter becomes two here, and the ligature below splits
        // into two as well. Positions in folded text therefore need not fit the original.
        QTest::newRow("sharp s") << "Straße"
                                 << "strasse";
        QTest::newRow("ligature") << "ﬁ"
                                  << "fi";
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(TCurrencySearch::Fold(text), folded);
    }

    // The first match and what the list shows when nothing matches.
    void finds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first"); // the first match's code, "" for none
        QTest::addColumn<QStringList>("unrated");
        const QStringList none;
        QTest::newRow("a code") << "usd"
                                << "USD" << none;
        QTest::newRow("a code in capitals") << "CHF"
                                            << "CHF" << none;
        // A code is also found by letters inside it, not only by its beginning.
        QTest::newRow("a code's inside") << "hf"
                                         << "CHF" << none;
        QTest::newRow("a code's beginning before a name") << "gb"
                                                          << "GBP" << none;
        // The name before a country's: not the US dollar of the Turks and
        // Caicos Islands.
        QTest::newRow("a name before a country") << "turk"
                                                 << "TRY" << none;
        // Neither in the list nor known as a currency, so both answers are empty.
        QTest::newRow("no match at all") << "btc"
                                         << "" << none;
        // TWD has no line in the starter list, but its country is known, so it is reported as
        // unrated instead of as a match.
        QTest::newRow("known, no rate") << "taiwan"
                                        << "" << QStringList{"TWD"};
        // Both words have to fit the same currency: "dollar" alone matches many entries, yet none
        // of them is left here.
        QTest::newRow("two words, any order") << "dollar taiwan"
                                              << "" << QStringList{"TWD"};
        // Blanks do not count as a search, so nothing is found, not the whole list.
        QTest::newRow("blanks alone") << "   "
                                      << "" << none;
        // In either edition, English names and countries are found.
        QTest::newRow("English name") << "naira"
                                      << "NGN" << none;
        QTest::newRow("English country") << "nigeria"
                                         << "NGN" << none;
        // Reaches the US dollar through one of its countries, the same one that must not win for
        // "turk" above.
        QTest::newRow("country alone") << "caicos"
                                       << "USD" << none;
        QTest::newRow("case and blanks") << "  NAIRA "
                                         << "NGN" << none;
        if (German) {
            QTest::newRow("German country") << "japan"
                                            << "JPY" << none;
            QTest::newRow("German country, capital") << "Schweiz"
                                                     << "CHF" << none;
            QTest::newRow("German country, small") << "schweiz"
                                                   << "CHF" << none;
            QTest::newRow("umlaut typed") << "türk"
                                          << "TRY" << none;
            QTest::newRow("umlaut left out") << "turk"
                                             << "TRY" << none;
            QTest::newRow("German name") << "franken"
                                         << "CHF" << none;
            QTest::newRow("English name in German") << "swiss"
                                                    << "CHF" << none;
        } else {
            QTest::newRow("name") << "yen"
                                  << "JPY" << none;
            QTest::newRow("adjective") << "swiss"
                                       << "CHF" << none;
            QTest::newRow("country's beginning") << "argentin"
                                                 << "ARS" << none;
            QTest::newRow("accent left out") << "turk"
                                             << "TRY" << none;
            QTest::newRow("accent typed") << "türk"
                                          << "TRY" << none;
            // The English edition does not find this German name. The row fills only two of the
            // three columns, which works because finds() returns before it fetches the third.
            QTest::newRow("German country in English") << "schweiz"
                                                       << "";
        }
    }
    void finds()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        const TCurrencySearch::TResult found = FSearch.Find(text);
        // An empty list has no first element to take, so no match is turned into the empty string
        // the rows expect.
        QCOMPARE(found.Matches.isEmpty() ? QString() : Code(found.Matches.first()), first);
        // Tied to the row's name in finds_data: if that is renamed, this must follow, or the fetch
        // below asks for a value the row does not have.
        if (QTest::currentDataTag() == QByteArrayLiteral("German country in English"))
            return;
        QFETCH(QStringList, unrated);
        QCOMPARE(found.Unrated, unrated);
    }

    // Codes that begin with the text come first, then the rest, each in the
    // list's order.
    void codesFirstThenListOrder()
    {
        const TCurrencySearch::TResult found = FSearch.Find(QStringLiteral("dollar"));
        QStringList codes;
        for (int i : found.Matches)
            codes << Code(i);
        // Enough matches for the order check below to mean something.
        QVERIFY2(codes.size() > 10, qPrintable(codes.join(' ')));
        QCOMPARE(codes.first(), QStringLiteral("USD"));
        // Matches are indices, so list order is simply ascending order; a sorted copy must equal
        // the original.
        QList<int> sorted = found.Matches;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(found.Matches, sorted); // no code begins with "dollar"

        const TCurrencySearch::TResult n = FSearch.Find(QStringLiteral("n"));
        // firstOther starts at the size, which stands for "no other match", so that qMin can lower
        // it to the first position whose code does not begin with N.
        int lastCodeMatch = -1, firstOther = int(n.Matches.size());
        for (int k = 0; k < n.Matches.size(); ++k) {
            if (Code(n.Matches[k]).startsWith('N'))
                lastCodeMatch = k;
            else
                firstOther = qMin(firstOther, k);
        }
        QVERIFY(lastCodeMatch >= 0);
        // The last code beginning with N stands before the first other match, so the two groups do
        // not mix.
        QVERIFY(lastCodeMatch < firstOther);
        // Only the leading group is checked for list order here; the indices may drop again where
        // the second group starts.
        QVERIFY(std::is_sorted(n.Matches.begin(), n.Matches.begin() + firstOther));
        QVERIFY(Code(n.Matches.first()) == QStringLiteral("NOK")); // the rate file's first N
    }

    // A long local file is searched over its first entries; one code over
    // and over makes one key.
    void longListIsSearchedOverItsFirstEntries()
    {
        TCurrencySearch search;
        int asked = 0;
        // Even entries are JPY and odd ones USD. Only the code function counts its calls.
        search.SetEntries(
            600000,
            [&asked](int i) {
                ++asked;
                return i % 2 ? QStringLiteral("USD") : QStringLiteral("JPY");
            },
            [](int i) { return i % 2 ? QStringLiteral("USD x") : QStringLiteral("JPY y"); });
        QCOMPARE(asked, 0); // nothing made before the first search
        // "yen" is in neither the code nor the text "JPY y", so it must be found through the names
        // known for the code.
        const TCurrencySearch::TResult found = search.Find(QStringLiteral("yen"));
        // Half of the searched entries are even, thus JPY; those past the limit do not appear.
        QCOMPARE(found.Matches.size(), TCurrencySearch::MaxSearchedEntries / 2);
        // One call for each searched entry and none beyond the limit.
        QCOMPARE(asked, TCurrencySearch::MaxSearchedEntries);
        QCOMPARE(search.Find(QStringLiteral("usd")).Matches.first(), 1);
    }

    void noEntries()
    {
        TCurrencySearch search;
        QVERIFY(search.Find(QStringLiteral("usd")).Matches.isEmpty());
        // With no entries set, a known code still counts as unrated.
        QCOMPARE(search.Find(QStringLiteral("usd")).Unrated, QStringList{"USD"});
        // Claims three entries but gives empty functions; Find is expected to return no match and
        // not to fail on calling them.
        search.SetEntries(3, {}, {});
        QVERIFY(search.Find(QStringLiteral("eur")).Matches.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCurrencySearch)
#include "test_currencysearch.moc"
