// Reads the ISO 4217 currency list of Debian's iso-codes and its German
// translations at build time and writes them out as a C++ source, so that the
// program names every currency without reading anything at run time:
//
//   vallumo_pack_currency_names OUTPUT.cpp ISO_4217.json GERMAN.mo
//
// ISO_4217.json is /usr/share/iso-codes/json/iso_4217.json, GERMAN.mo
// /usr/share/locale/de/LC_MESSAGES/iso_4217.mo. The rows are sorted by code,
// so that the program can look a code up by halves and two runs on the same
// files write the same bytes.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct TRow
{
    QByteArray Code;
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
    std::optional<QList<TRow>> rows = ReadCurrencies(argv[2]);
    const std::optional<QHash<QByteArray, QByteArray>> german = ReadCatalogue(argv[3]);
    if (!rows || !german)
        return 1;
    std::sort(rows->begin(), rows->end(),
              [](const TRow &a, const TRow &b) { return a.Code < b.Code; });
    for (qsizetype i = 1; i < rows->size(); ++i)
        if (rows->at(i).Code == rows->at(i - 1).Code) {
            std::fprintf(stderr, "%s: %s twice\n", argv[2], rows->at(i).Code.constData());
            return 1;
        }

    QByteArray source = "// Generated by vallumo_pack_currency_names from Debian's iso-codes.\n"
                        "#include \"data/U_CurrencyNames.h\"\n\n"
                        "#include <iterator>\n\n"
                        "const TIsoCurrencyName IsoCurrencyNames[] = {\n";
    for (TRow &row : *rows) {
        row.German = german->value(row.English, row.English);
        source += "    {\"" + row.Code + "\", " + Literal(row.English) + ", " + Literal(row.German)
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
