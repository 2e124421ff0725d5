// DrawBanner on one 468x60 picture of each drawing kind: opaque, one
// transparent palette colour, and partial transparency.

#include "online/U_banner.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Width = 468;
constexpr int Height = 60;

QImage OpaquePicture()
{
    QImage picture(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, qRgb(x % 256, (x + y) % 256, y * 4));
    return picture;
}

// A palette picture whose entry 0 is fully transparent and every other
// entry opaque: stripes of transparent pixels over a colour ramp.
QImage PalettePicture()
{
    QImage picture(Width, Height, QImage::Format_Indexed8);
    QList<QRgb> colours{qRgba(0, 0, 0, 0)};
    for (int i = 1; i < 256; ++i)
        colours.append(qRgb(i, 255 - i, (i * 3) % 256));
    picture.setColorTable(colours);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, (x / 8 + y / 8) % 3 == 0 ? 0 : 1 + (x + y) % 255);
    return picture;
}

QImage AlphaPicture()
{
    QImage picture(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, qRgba(200, x % 256, 40, (x + 4 * y) % 256));
    return picture;
}

// The colour type byte of a PNG file's header, and whether it has a tRNS
// chunk: the drawing kind follows from these.
struct TPngKind
{
    int ColourType = -1;
    bool HasTransparency = false;
};

TPngKind ReadPngKind(const QByteArray &png)
{
    TPngKind kind;
    if (png.size() > 25)
        kind.ColourType = static_cast<unsigned char>(png[25]);
    // Chunks after the 8-byte signature: length, type, data, checksum.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const auto byte = [&](qsizetype i) {
            return quint32(static_cast<unsigned char>(png[at + i]));
        };
        const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (png.mid(at + 4, 4) == "tRNS")
            kind.HasTransparency = true;
        at += 12 + qsizetype(length);
    }
    return kind;
}

class TPictureFolder
{
public:
    TPictureFolder()
    {
        FValid = FFolder.isValid() && Save(OpaquePicture(), QStringLiteral("opaque.png"))
                 && Save(PalettePicture(), QStringLiteral("palette.png"))
                 && Save(AlphaPicture(), QStringLiteral("alpha.png"));
    }
    bool Valid() const { return FValid; }
    QString Path(const QString &name) const { return FFolder.filePath(name); }

private:
    bool Save(const QImage &picture, const QString &name)
    {
        return picture.save(Path(name), "PNG");
    }

    QTemporaryDir FFolder;
    bool FValid = false;
};

const TPictureFolder &Pictures()
{
    static const TPictureFolder folder;
    return folder;
}

void DrawOne(benchmark::State &state, const QString &name, int colourType, bool transparency)
{
    if (!Pictures().Valid()) {
        state.SkipWithError("cannot write the pictures");
        return;
    }
    const QString path = Pictures().Path(name);
    QFile file(path);
    const TPngKind kind = file.open(QIODevice::ReadOnly) ? ReadPngKind(file.readAll()) : TPngKind{};
    if (kind.ColourType != colourType || kind.HasTransparency != transparency) {
        state.SkipWithError("Qt wrote the picture in another PNG form than this case needs");
        return;
    }
    QImage canvas(Width, Height, QImage::Format_RGB32);
    canvas.fill(QColor(30, 60, 120));
    for (auto _ : state) {
        if (!DrawBanner(canvas, path)) {
            state.SkipWithError("DrawBanner drew nothing");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

// PNG colour types: 2 truecolour, 3 palette, 6 truecolour with alpha.
void BM_DrawBannerOpaque(benchmark::State &state)
{
    DrawOne(state, QStringLiteral("opaque.png"), 2, false);
}
BENCHMARK(BM_DrawBannerOpaque);

void BM_DrawBannerTransparentColour(benchmark::State &state)
{
    DrawOne(state, QStringLiteral("palette.png"), 3, true);
}
BENCHMARK(BM_DrawBannerTransparentColour);

void BM_DrawBannerPartialAlpha(benchmark::State &state)
{
    DrawOne(state, QStringLiteral("alpha.png"), 6, false);
}
BENCHMARK(BM_DrawBannerPartialAlpha);

} // namespace

BENCHMARK_MAIN();
