// Writes the names of the currencies in English and German, and the
// countries that use each, as a C++ source at build time, so that the program
// knows them without reading anything (or linking ICU) at run time:
//
//   vallumo_pack_currency_names OUTPUT.cpp ISO_4217.json GERMAN.mo
//
// The names are those people use, from the Unicode locale data (CLDR) of the
// ICU this tool links: "Nigerian Naira" / "Nigerianischer Naira", where the
// ISO list says "Naira". Where CLDR has no name in a language, Debian's
// iso-codes gives it: ISO_4217.json is /usr/share/iso-codes/json/iso_4217.json,
// GERMAN.mo its German translations, /usr/share/locale/de/LC_MESSAGES/
// iso_4217.mo; where neither has a German name, the English one stands.
// The codes are those of either source. The countries of a currency are the
// territories whose legal tender it is today in CLDR's currency map, or, for
// a currency in use nowhere now, those where it was, each named in both
// languages. The rows are sorted by code, so that the program can look a
// code up by halves and two runs on the same data write the same bytes.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

struct TRow
{
    QByteArray Code;
    QByteArray English;
    QByteArray German;
};

// A territory of CLDR's region list ("PH") with its name in both languages.
struct TCountry
{
    QByteArray Region;
    QByteArray English;
    QByteArray German;
};

std::optional<QByteArray> ReadAll(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

bool IsCode(const QByteArray &code)
{
    return code.size() == 3
           && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The currencies of the JSON file: {"4217": [{"alpha_3": ..., "name": ...}]}.
std::optional<QList<TRow>> ReadCurrencies(const char *path)
{
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    const QJsonArray list = document.object().value(QStringLiteral("4217")).toArray();
    if (error.error != QJsonParseError::NoError || list.isEmpty()) {
        std::fprintf(stderr, "%s: not an ISO 4217 list (%s)\n", path,
                     qPrintable(error.errorString()));
        return std::nullopt;
    }
    QList<TRow> rows;
    for (const QJsonValue &entry : list) {
        const QJsonObject currency = entry.toObject();
        TRow row{currency.value(QStringLiteral("alpha_3")).toString().toUtf8(),
                 currency.value(QStringLiteral("name")).toString().toUtf8(),
                 {}};
        if (!IsCode(row.Code) || row.English.isEmpty()) {
            std::fprintf(stderr, "%s: a currency without a code or a name\n", path);
            return std::nullopt;
        }
        rows.append(row);
    }
    return rows;
}

// The translations of a GNU message catalogue (.mo): a header of 32-bit
// numbers in either byte order, then two tables of (length, offset) pairs,
// the original texts and their translations.
std::optional<QHash<QByteArray, QByteArray>> ReadCatalogue(const char *path)
{
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes)
        return std::nullopt;
    const QByteArray &mo = *bytes;
    const auto word = [&mo](qint64 at, bool swapped) -> std::optional<quint32> {
        if (at < 0 || at + 4 > mo.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(mo.constData() + at);
        return swapped ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                       : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    };
    const std::optional<quint32> magic = word(0, false);
    const bool swapped = magic == 0xde120495u;
    if (!magic || (*magic != 0x950412deu && !swapped)) {
        std::fprintf(stderr, "%s: not a message catalogue\n", path);
        return std::nullopt;
    }
    const auto count = word(8, swapped), originals = word(12, swapped),
               translations = word(16, swapped);
    if (!count || !originals || !translations) {
        std::fprintf(stderr, "%s: cut short\n", path);
        return std::nullopt;
    }
    const auto text = [&](quint32 table, quint32 i) -> std::optional<QByteArray> {
        const qint64 at = qint64(table) + qint64(i) * 8;
        const auto length = word(at, swapped), offset = word(at + 4, swapped);
        if (!length || !offset || qint64(*offset) + *length > mo.size())
            return std::nullopt;
        return mo.mid(*offset, *length);
    };
    QHash<QByteArray, QByteArray> translated;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<QByteArray> original = text(*originals, i);
        const std::optional<QByteArray> translation = text(*translations, i);
        if (!original || !translation) {
            std::fprintf(stderr, "%s: a text lies outside the file\n", path);
            return std::nullopt;
        }
        // The header (empty original) and texts with plural forms or a
        // context are no currency names.
        if (original->isEmpty() || original->contains('\0') || original->contains('\4'))
            continue;
        if (!translation->isEmpty())
            translated.insert(*original, *translation);
    }
    return translated;
}

QByteArray Utf8(const UChar *text, int32_t length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length).toUtf8();
}

// CLDR's name of a currency in a language, empty when it has none there: ICU
// then answers with the code itself and a warning that it used the default.
QByteArray CldrCurrencyName(const QByteArray &code, const char *language)
{
    UChar iso[4];
    u_charsToUChars(code.constData(), iso, 4);
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar *name =
        ucurr_getName(iso, language, UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || !name)
        return {};
    const QByteArray text = Utf8(name, length);
    return text == code ? QByteArray() : text;
}

// CLDR's name of a territory in a language; empty when it has none there.
QByteArray CldrCountryName(const QByteArray &region, const char *language)
{
    const QByteArray locale = "und_" + region;
    UChar name[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(locale.constData(), language, name,
                                                  int32_t(std::size(name)), &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    const QByteArray text = Utf8(name, length);
    return text == region ? QByteArray() : text;
}

struct TBundleCloser
{
    void operator()(UResourceBundle *bundle) const { ures_close(bundle); }
};
using TBundle = std::unique_ptr<UResourceBundle, TBundleCloser>;

// One currency of a territory in CLDR's currency map.
struct TTender
{
    QByteArray Region;
    bool Current = false; // no end date: in use today
};

// The territories of each currency code in CLDR's currency map
// (supplementalData/CurrencyMap: a table per region of {id, from, to,
// tender}). Entries marked as no legal tender (tender "false": the
// Venezuelan digital bolívar, "no currency" in Antarctica) and the groupings
// and the unknown region, which are no countries, are left out.
std::optional<std::map<QByteArray, QList<TTender>>> ReadCurrencyMap()
{
    UErrorCode status = U_ZERO_ERROR;
    const TBundle supplemental(
        ures_openDirect(U_ICUDATA_NAME "-curr", "supplementalData", &status));
    const TBundle map(ures_getByKey(supplemental.get(), "CurrencyMap", nullptr, &status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU has no currency map: %s\n", u_errorName(status));
        return std::nullopt;
    }
    std::map<QByteArray, QList<TTender>> tenders;
    for (int32_t i = 0; i < ures_getSize(map.get()); ++i) {
        const TBundle region(ures_getByIndex(map.get(), i, nullptr, &status));
        if (U_FAILURE(status))
            break;
        const QByteArray key = ures_getKey(region.get());
        // Two capital letters: a territory. "ZZ" is the unknown region,
        // "EU" and "EZ" are groupings of countries, not countries.
        if (key.size() != 2 || key == "ZZ" || key == "EU" || key == "EZ"
            || !std::all_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            continue;
        for (int32_t j = 0; j < ures_getSize(region.get()); ++j) {
            const TBundle entry(ures_getByIndex(region.get(), j, nullptr, &status));
            int32_t length = 0;
            const UChar *id = ures_getStringByKey(entry.get(), "id", &length, &status);
            if (U_FAILURE(status))
                break;
            const QByteArray code = Utf8(id, length);
            UErrorCode optional = U_ZERO_ERROR;
            const UChar *tender = ures_getStringByKey(entry.get(), "tender", &length, &optional);
            if (U_SUCCESS(optional) && Utf8(tender, length) == "false")
                continue;
            optional = U_ZERO_ERROR;
            const TBundle to(ures_getByKey(entry.get(), "to", nullptr, &optional));
            tenders[code].append({key, U_FAILURE(optional) != 0});
        }
    }
    if (U_FAILURE(status) || tenders.empty()) {
        std::fprintf(stderr, "ICU's currency map cannot be read: %s\n", u_errorName(status));
        return std::nullopt;
    }
    return tenders;
}

// Every ISO 4217 code CLDR names, historic ones included.
QList<QByteArray> CldrCurrencyCodes()
{
    QList<QByteArray> codes;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration *all = ucurr_openISOCurrencies(UCURR_ALL, &status);
    while (U_SUCCESS(status)) {
        int32_t length = 0;
        const char *code = uenum_next(all, &length, &status);
        if (!code)
            break;
        codes.append(QByteArray(code, length));
    }
    uenum_close(all);
    return codes;
}

// A C++ string literal of UTF-8 bytes that is plain ASCII in the source: the
// output compiles the same under any source character set.
QByteArray Literal(const QByteArray &text)
{
    QByteArray out = "\"";
    for (const char c : text) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", unsigned(byte));
            out += escaped;
        }
    }
    return out + '"';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp ISO_4217.json GERMAN.mo\n", argv[0]);
        return 2;
    }
    const std::optional<QList<TRow>> iso = ReadCurrencies(argv[2]);
    const std::optional<QHash<QByteArray, QByteArray>> german = ReadCatalogue(argv[3]);
    const auto tenders = ReadCurrencyMap();
    if (!iso || !german || !tenders)
        return 1;

    std::map<QByteArray, QByteArray> isoEnglish;
    for (const TRow &row : *iso)
        if (!isoEnglish.emplace(row.Code, row.English).second) {
            std::fprintf(stderr, "%s: %s twice\n", argv[2], row.Code.constData());
            return 1;
        }
    std::set<QByteArray> codes;
    for (const auto &[code, name] : isoEnglish)
        codes.insert(code);
    for (const QByteArray &code : CldrCurrencyCodes())
        if (IsCode(code))
            codes.insert(code);

    // CLDR's name where it has one, else iso-codes' (its German translation
    // for German), else the English name.
    QList<TRow> rows;
    for (const QByteArray &code : codes) {
        const auto fromIso = isoEnglish.find(code);
        const QByteArray isoName = fromIso == isoEnglish.end() ? QByteArray() : fromIso->second;
        TRow row{code, CldrCurrencyName(code, "en"), CldrCurrencyName(code, "de")};
        if (row.English.isEmpty())
            row.English = isoName;
        if (row.English.isEmpty())
            continue; // a code CLDR lists but names nowhere
        if (row.German.isEmpty() && !isoName.isEmpty())
            row.German = german->value(isoName);
        if (row.German.isEmpty())
            row.German = row.English;
        rows.append(row);
    }

    // The territories of a code: those where it is in use today, else those
    // where it was; sorted by region code, named ones only.
    std::map<QByteArray, TCountry> named;
    const auto regionsOf = [&](const QByteArray &code) {
        QList<QByteArray> regions;
        const auto found = tenders->find(code);
        if (found == tenders->end())
            return regions;
        const bool inUse = std::any_of(found->second.begin(), found->second.end(),
                                       [](const TTender &t) { return t.Current; });
        for (const TTender &tender : found->second) {
            if (tender.Current != inUse || regions.contains(tender.Region))
                continue;
            if (!named.count(tender.Region)) {
                TCountry fresh{tender.Region, CldrCountryName(tender.Region, "en"),
                               CldrCountryName(tender.Region, "de")};
                if (fresh.English.isEmpty())
                    continue;
                if (fresh.German.isEmpty())
                    fresh.German = fresh.English;
                named.emplace(tender.Region, fresh);
            }
            regions.append(tender.Region);
        }
        std::sort(regions.begin(), regions.end());
        return regions;
    };
    QList<QList<QByteArray>> regionsOfRow;
    for (const TRow &row : rows)
        regionsOfRow.append(regionsOf(row.Code));
    // One table of countries sorted by region code; each row lists indexes.
    std::map<QByteArray, int> countryIndex;
    for (const auto &[region, country] : named)
        countryIndex.emplace(region, int(countryIndex.size()));

    QByteArray source = "// Generated by vallumo_pack_currency_names from the Unicode locale data\n"
                        "// (CLDR, through ICU) and Debian's iso-codes.\n"
                        "#include \"data/U_CurrencyNames.h\"\n\n"
                        "#include <iterator>\n\n"
                        "const TCountryName CountryNames[] = {\n";
    for (const auto &[region, country] : named)
        source += "    {\"" + region + "\", " + Literal(country.English) + ", "
                  + Literal(country.German) + "},\n";
    source += "};\n\nconst int CountryNameCount = int(std::size(CountryNames));\n\n"
              "const unsigned short CurrencyCountryList[] = {\n";
    QList<int> first, count;
    int listed = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QList<QByteArray> &regions = regionsOfRow[i];
        first.append(listed);
        count.append(int(regions.size()));
        if (regions.isEmpty())
            continue;
        source += "    ";
        for (const QByteArray &region : regions)
            source += QByteArray::number(countryIndex.at(region)) + ", ";
        source += "// " + rows[i].Code + "\n";
        listed += int(regions.size());
    }
    if (listed == 0)
        source += "    0, // no country at all\n";
    source += "};\n\nconst TIsoCurrencyName IsoCurrencyNames[] = {\n";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TRow &row = rows[i];
        source += "    {\"" + row.Code + "\", " + Literal(row.English) + ", " + Literal(row.German)
                  + ", " + QByteArray::number(first[i]) + ", " + QByteArray::number(count[i])
                  + "},\n";
    }
    source += "};\n\nconst int IsoCurrencyNameCount = int(std::size(IsoCurrencyNames));\n";

    // Written beside the output and renamed over it at the end, so that a
    // failed run leaves no half source for the next build to compile.
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString partial = output + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(source) != source.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(partial));
        file.remove();
        return 1;
    }
    file.close();
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
