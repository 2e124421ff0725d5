// Reads the program's built-in pictures (resources/*.png) at build time and
// writes them out as a C++ source of ready pixels, in the formats the screen
// takes them in, so that the program shows them without decoding anything:
//
//   vallumo_pack_pictures OUTPUT.cpp FOLDER NAME...
//
// NAME is a picture's path below FOLDER without ".png" ("coins/coin_eur");
// both densities are packed, NAME.png and its "@2x" twin. The pixels of the
// 32-bit formats are written as numbers, so they are in the byte order of the
// machine that compiles the output: the build and the program agree.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// The format the program's screens draw from without converting: alpha
// pictures premultiplied, opaque ones as 32-bit RGB, and pictures with a
// colour table kept small (a quarter of the bytes), turned into RGB when
// shown.
QImage ForScreen(const QImage &read)
{
    if (read.format() == QImage::Format_Indexed8)
        return read;
    if (read.hasAlphaChannel())
        return read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return read.convertToFormat(QImage::Format_RGB32);
}

const char *FormatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8: return "QImage::Format_Indexed8";
    case QImage::Format_ARGB32_Premultiplied: return "QImage::Format_ARGB32_Premultiplied";
    default: return "QImage::Format_RGB32";
    }
}

QString Identifier(const QString &name, int scale)
{
    QString id = name;
    for (QChar &c : id)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return QStringLiteral("%1_x%2").arg(id).arg(scale);
}

class TWriter
{
public:
    explicit TWriter(QFile &file) : FFile(file) {}

    void Line(const QString &text) { FFile.write(text.toUtf8() + '\n'); }

    // The numbers of an array's initialiser, sixteen to a line.
    template <typename T> void Numbers(const T *values, qsizetype count, int digits)
    {
        QByteArray text;
        for (qsizetype i = 0; i < count; ++i) {
            text += "0x" + QByteArray::number(quint64(values[i]), 16).rightJustified(digits, '0');
            text += (i % 16 == 15 || i + 1 == count) ? ",\n" : ",";
        }
        FFile.write(text);
    }

private:
    QFile &FFile;
};

// Where a picture's pixels go: the dense ones in a section of their own.
QString Placement(int scale)
{
    return scale == 1 ? QString() : QStringLiteral("DENSE_PICTURE ");
}

bool Pack(TWriter &out, QStringList &entries, const QString &folder, const QString &name, int scale)
{
    const QString path = QStringLiteral("%1/%2%3.png")
                             .arg(folder, name, scale == 1 ? QString() : QStringLiteral("@2x"));
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage read = reader.read();
    if (read.isNull()) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path),
                     qPrintable(reader.errorString()));
        return false;
    }
    const QImage image = ForScreen(read);
    const QString id = Identifier(name, scale);
    QString colors;
    if (image.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = image.colorTable();
        out.Line(QStringLiteral("const QRgb %1_colors[] = {").arg(id));
        out.Numbers(table.constData(), table.size(), 8);
        out.Line(QStringLiteral("};"));
        out.Line(QStringLiteral("%1alignas(4) const uchar %2[] = {").arg(Placement(scale), id));
        out.Numbers(image.constBits(), image.sizeInBytes(), 2);
        colors = QStringLiteral("%1_colors, %2").arg(id).arg(table.size());
    } else {
        out.Line(QStringLiteral("%1const quint32 %2[] = {").arg(Placement(scale), id));
        out.Numbers(reinterpret_cast<const quint32 *>(image.constBits()), image.sizeInBytes() / 4,
                    8);
        colors = QStringLiteral("nullptr, 0");
    }
    out.Line(QStringLiteral("};"));
    entries << QStringLiteral("    {\"%1\", %2, {%3, %4, %5, %6, reinterpret_cast<const uchar "
                              "*>(%7), %8}},")
                   .arg(name)
                   .arg(scale)
                   .arg(image.width())
                   .arg(image.height())
                   .arg(image.bytesPerLine())
                   .arg(QString::fromLatin1(FormatName(image.format())), id, colors);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FOLDER NAME...\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);

    // Written beside the output and renamed over it at the end, so that a
    // failed run leaves no half source for the next build to compile.
    const QString partial = output + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(partial));
        return 1;
    }
    TWriter out(file);
    out.Line(
        QStringLiteral("// Generated by vallumo_pack_pictures from the pictures in resources/."));
    out.Line(QStringLiteral("#include \"controls/U_PictureData.h\"\n"));
    out.Line(QStringLiteral("#include <cstring>\n"));
    // The compiler lays the arrays out in an order of its own; a section
    // keeps the dense pictures together, away from the data a start reads.
    // On x86-64 it is the large read-only data, which the linker maps on its
    // own after all the rest; elsewhere one that no rule names, which it lays
    // after the other read-only data.
    out.Line(QStringLiteral(
        "#if defined(__ELF__) && defined(__GNUC__) && defined(__x86_64__)\n"
        "#define DENSE_PICTURE __attribute__((section(\".lrodata.vallumo_dense\")))\n"
        "#elif defined(__ELF__) && defined(__GNUC__)\n"
        "#define DENSE_PICTURE __attribute__((section(\".rodata_dense\")))\n"
        "#else\n#define DENSE_PICTURE\n#endif\n"));
    out.Line(QStringLiteral("namespace {\n"));

    QStringList entries;
    bool ok = true;
    // Every picture for one pixel per point first, then the dense ones, in a
    // section of their own: a start on an ordinary screen touches only the
    // first part, and the pages the system maps around each one it touches
    // are then its own.
    for (int scale : {1, 2})
        for (int i = 3; i < argc && ok; ++i)
            ok = ok && Pack(out, entries, folder, QString::fromLocal8Bit(argv[i]), scale);
    if (!ok) {
        file.remove();
        return 1;
    }

    out.Line(QStringLiteral("\nconst struct\n{\n    const char *Name;\n    int Scale;\n"
                            "    TPackedPicture Picture;\n} Pictures[] = {"));
    for (const QString &entry : entries)
        out.Line(entry);
    out.Line(QStringLiteral("};\n\n} // namespace\n"));
    out.Line(
        QStringLiteral("const TPackedPicture *FindPackedPicture(const char *name, int scale)\n{\n"
                       "    for (const auto &entry : Pictures)\n"
                       "        if (entry.Scale == scale && std::strcmp(entry.Name, name) == 0)\n"
                       "            return &entry.Picture;\n"
                       "    return nullptr;\n}"));
    const bool flushed = file.flush();
    file.close();
    if (!flushed || file.error() != QFileDevice::NoError) {
        file.remove();
        std::fprintf(stderr, "cannot write %s\n", qPrintable(partial));
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
