// The banner picture: decoding with libpng and drawing by kind of
// transparency onto the 468x60 banner area.

#include "TestPngWriter.h"

#include "TestConfig.h"
#include "core/U_Errors.h"
#include "online/U_PngReader.h"
#include "online/U_banner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The channels are held as int, though their values stay in 0..255, so that blending sums do not
// wrap at a byte.
struct TRgba
{
    int R, G, B, A;
};

// What the rule makes of a sample: the high byte of a 16-bit one, a low bit
// depth scaled up to 0..255.
int To8(int sample, int depth)
{
    if (depth == 16)
        return sample >> 8;
    // An 8-bit sample is already in range, and a 16-bit one just loses its low byte: 0x1299
    // becomes 0x12.
    if (depth == 8)
        return sample;
    // The division leaves no remainder, because 255 is a multiple of 1, 3 and 15: at 2 bits sample
    // 2 becomes 2 * 255 / 3 = 170, at 1 bit sample 1 becomes 255.
    return sample * 255 / ((1 << depth) - 1);
}

// Works out from the fixture's raw samples, without the reader under test, the pixel that should
// come out. Gamma is not applied here, so a fixture with a gamma chunk needs its own expected
// values, as in gamma().
TRgba Expected(const TPngFixture &f, int x, int y)
{
    const int d = f.BitDepth;
    switch (f.ColourType) {
    case 0: {
        const int s = f.Sample(x, y, 0);
        const int v = To8(s, d);
        // The match is made on the raw sample, before To8: 0x1234 and 0x1299 both reduce to 0x12,
        // and comparing the reduced values would hide the wrong pixel. A hidden pixel keeps its
        // colour and gets alpha 0.
        const bool hidden = f.TransparentColour && (*f.TransparentColour)[0] == s;
        return {v, v, v, hidden ? 0 : 255};
    }
    case 2: {
        const int r = f.Sample(x, y, 0), g = f.Sample(x, y, 1), b = f.Sample(x, y, 2);
        const bool hidden = f.TransparentColour && (*f.TransparentColour)[0] == r
                            && (*f.TransparentColour)[1] == g && (*f.TransparentColour)[2] == b;
        return {To8(r, d), To8(g, d), To8(b, d), hidden ? 0 : 255};
    }
    case 3: {
        // A palette sample is an index and is not scaled by To8: at 2 bits, 3 means entry 3 and
        // not 255.
        const size_t i = f.Sample(x, y, 0);
        const auto &entry = f.Palette[i];
        return {entry[0], entry[1], entry[2], i < f.PaletteAlpha.size() ? f.PaletteAlpha[i] : 255};
    }
    case 4: {
        const int v = To8(f.Sample(x, y, 0), d);
        return {v, v, v, To8(f.Sample(x, y, 1), d)};
    }
    // Stands for colour type 6, where the fourth sample is the alpha.
    default:
        return {To8(f.Sample(x, y, 0), d), To8(f.Sample(x, y, 1), d), To8(f.Sample(x, y, 2), d),
                To8(f.Sample(x, y, 3), d)};
    }
}

// Dividing by 256 after adding 255 keeps both ends exact: alpha 255 returns src and alpha 0
// returns dst. For src 200 at alpha 255, (51000 + 255) / 256 = 200.2, cut to 200.
int Blend(int a, int src, int dst)
{
    return (a * src + (255 - a) * dst + 255) / 256;
}

// Black and full intensity stay as they are at every positive gamma, since 0 and 1 are unchanged
// by the power. Values between move: 64 at gamma 1 becomes 136, at gamma 2 it becomes 186. The
// result is rounded to nearest, not truncated.
int GammaCorrected(int v, double gamma)
{
    return int(std::lround(255.0 * std::pow(v / 255.0, 1.0 / (gamma * 2.2))));
}

// A canvas whose every pixel differs from its neighbours, so that each
// placeholder pixel that shows through can be told apart.
QImage Placeholder()
{
    QImage canvas(468, 60, QImage::Format_RGB32);
    // Red repeats after 256 columns, so x / 256 goes into green to tell the repeats apart: x 0 and
    // x 256 in the top row have green 0 and 1. Green reaches 59 * 4 + 1 = 237 at most, so it does
    // not wrap and no two pixels of the canvas are equal.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 468; ++x)
            canvas.setPixel(x, y, qRgb(x % 256, (y * 4 + x / 256) % 256, 185));
    return canvas;
}

// The alpha is fixed at 255, as the comparisons of canvas pixels look at red, green and blue
// alone.
TRgba PixelOf(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), 255};
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // Ends the program rather than returning nothing: an empty array is refused by ReadPng like a
    // corrupt picture, so suiteCorrupt would pass without having read its file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Builds a palette picture one row high from the indices, which must stay below 4, the number of
// palette entries set here. For more rows the caller replaces Height and Samples together.
TPngFixture Palette8(std::vector<std::uint8_t> alpha, std::vector<std::uint16_t> indices)
{
    TPngFixture f;
    f.ColourType = 3;
    // The width has to be taken before the indices are moved into Samples further down; afterwards
    // the vector's size can no longer be relied on.
    f.Width = int(indices.size());
    f.Palette = {{200, 10, 20}, {30, 220, 40}, {50, 60, 240}, {250, 250, 250}};
    f.PaletteAlpha = std::move(alpha);
    f.Samples = std::move(indices);
    return f;
}

} // namespace

// Most tests describe a picture in a TPngFixture, turn it into bytes with WritePng, and check it
// twice: ReadPng gives the decoded pixels and the kind of transparency, and Draw sends the same
// bytes through a file to DrawBanner. The canvas is then compared with a copy kept from before the
// drawing. Slots ending in _data supply the rows for the slot of the same name.
class TestPng : public QObject
{
    Q_OBJECT

private:
    // Holds the files written by Draw and is deleted with its contents when the test object goes.
    QTemporaryDir FDir;
    int FFileNumber = 0;

    // Draws the bytes as a banner file onto the canvas.
    bool Draw(const QByteArray &png, QImage &canvas)
    {
        // The number goes up with every call, starting at banner1.dat, so a drawing cannot pick up
        // the bytes of an earlier one.
        const QString path = FDir.filePath(QStringLiteral("banner%1.dat").arg(++FFileNumber));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            qFatal("cannot write %s", qPrintable(path));
        // Closing writes out what is still buffered. DrawBanner opens the file by its path and
        // could otherwise find it incomplete.
        file.close();
        // A TError from the reader passes through to the caller; brokenPicture relies on that.
        return DrawBanner(canvas, path);
    }

    // Checks an opaque picture or one with a single transparent colour, which fills the whole
    // banner. A mismatch stops at the first bad pixel, but QFAIL returns from this helper alone,
    // so callers use it as their last step.
    static void CompareStretched(const TPngFixture &f, const QImage &canvas, const QImage &before)
    {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 468; ++x) {
                // Integer division picks the source pixel. At width 11, banner columns 0 to 42
                // show column 0, and 43 shows 43 * 11 / 468 = 1; the last, 467, gives 10, so the
                // index stays inside the picture.
                const TRgba want = Expected(f, x * f.Width / 468, y * f.Height / 60);
                const TRgba got = PixelOf(canvas, x, y);
                const TRgba under = PixelOf(before, x, y);
                // Stretched pictures have just alpha 0 or 255, so a pixel is either taken whole or
                // left as the placeholder, with no blending.
                const TRgba shown = want.A == 0 ? under : want;
                if (got.R != shown.R || got.G != shown.G || got.B != shown.B)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // Checks a picture of kind Partial, which keeps its own size. Like CompareStretched it needs
    // the canvas as it was before drawing, here also as the lower layer of the blend.
    static void CompareBlended(const TPngFixture &f, const QImage &canvas, const QImage &before)
    {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 468; ++x) {
                const TRgba under = PixelOf(before, x, y);
                TRgba shown = under;
                // Beyond the picture's right and lower edges the canvas must be untouched: an 11x7
                // picture changes nothing from column 11 or row 7 on.
                if (x < f.Width && y < f.Height) {
                    const TRgba src = Expected(f, x, y);
                    shown = {Blend(src.A, src.R, under.R), Blend(src.A, src.G, under.G),
                             Blend(src.A, src.B, under.B), 255};
                }
                const TRgba got = PixelOf(canvas, x, y);
                if (got.R != shown.R || got.G != shown.G || got.B != shown.B)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

private slots:
    // QtTest runs this first and skips the other tests if it fails, so they can count on a
    // writable folder.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void colourTypesAndDepths_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("interlaced");
        // The bit depths that PNG allows for each colour type. With and without interlacing they
        // make 30 rows.
        const QList<QPair<int, QList<int>>> depths = {
            {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
        for (const auto &[type, list] : depths)
            for (int depth : list)
                for (bool interlaced : {false, true})
                    QTest::addRow("type %d, %d bits%s", type, depth, interlaced ? ", Adam7" : "")
                        << type << depth << interlaced;
    }

    // Every colour type at every depth, plain and interlaced, decodes to the
    // samples it was written from, and is drawn by its kind: opaque ones
    // stretched, those with an alpha channel blended at their own size.
    void colourTypesAndDepths()
    {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, interlaced);
        TPngFixture f;
        f.Width = 11; // odd sizes leave Adam7 passes partly empty
        f.Height = 7;
        f.ColourType = colourType;
        f.BitDepth = bitDepth;
        f.Interlaced = interlaced;
        const int range = 1 << bitDepth;
        // Every index that the depth can express gets an entry, so no sample points outside the
        // palette. The products wrap at a byte, as 255 * 7 = 1785 becomes 249, which does no harm
        // because Expected reads the stored entry.
        if (colourType == 3) {
            for (int i = 0; i < range; ++i)
                f.Palette.push_back(
                    {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)});
        }
        // Neighbouring pixels and channels get different sums, so swapped rows, columns or
        // channels show up. At 16 bits the factor 1031 carries the values into the high byte, the
        // one that survives decoding: pixel (0, 0) starts at 7 * 1031 = 0x1C31.
        f.Fill([&](int x, int y, int c) {
            const int spread = (x * 37 + y * 91 + c * 53 + 7) * (bitDepth == 16 ? 1031 : 1);
            return spread % range;
        });

        const TPngPicture picture = ReadPng(WritePng(f));
        QCOMPARE(picture.Pixels.size(), QSize(11, 7));
        // Types 4 and 6 count as Partial for having an alpha channel. The others carry no
        // transparency chunk here and are Opaque.
        QCOMPARE(picture.Kind,
                 colourType >= 4 ? TPngTransparency::Partial : TPngTransparency::Opaque);
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                const TRgba want = Expected(f, x, y);
                // A decoded pixel is four bytes in the order red, green, blue, alpha, whatever the
                // colour type of the file.
                const uchar *got = picture.Pixels.constScanLine(y) + 4 * x;
                QVERIFY2(got[0] == want.R && got[1] == want.G && got[2] == want.B
                             && got[3] == want.A,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }

        const QImage before = Placeholder();
        // QImage shares its data until one copy is written to, so drawing on the canvas leaves the
        // placeholder in before intact.
        QImage canvas = before;
        QVERIFY(Draw(WritePng(f), canvas));
        if (colourType >= 4)
            CompareBlended(f, canvas, before);
        else
            CompareStretched(f, canvas, before);
    }

    void transparentColour_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<int>("hidden");  // the transparency chunk's sample
        QTest::addColumn<int>("visible"); // a sample next to it
        QTest::newRow("grey 8") << 0 << 8 << 77 << 78;
        QTest::newRow("grey 2") << 0 << 2 << 1 << 2;
        // Same high byte: only the full 16-bit value is the transparent one.
        QTest::newRow("grey 16, same high byte") << 0 << 16 << 0x1234 << 0x1299;
        QTest::newRow("true colour 8") << 2 << 8 << 10 << 11;
        QTest::newRow("true colour 16, same high byte") << 2 << 16 << 0xA001 << 0xA002;
    }

    // A grey or true-colour picture with a transparency chunk is stretched,
    // and where the transparent colour lies the placeholder stays.
    void transparentColour()
    {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(int, hidden);
        QFETCH(int, visible);
        TPngFixture f;
        f.Width = 2;
        f.ColourType = colourType;
        f.BitDepth = bitDepth;
        // Grey pictures use the first value alone; true colour needs all three to match, and Fill
        // gives every channel the same sample.
        f.TransparentColour = std::array<std::uint16_t, 3>{
            std::uint16_t(hidden), std::uint16_t(hidden), std::uint16_t(hidden)};
        // The left pixel is the transparent colour and the right one its near neighbour.
        f.Fill([&](int x, int, int) { return x == 0 ? hidden : visible; });
        QCOMPARE(ReadPng(WritePng(f)).Kind, TPngTransparency::TransparentColour);

        const QImage before = Placeholder();
        QImage canvas = before;
        QVERIFY(Draw(WritePng(f), canvas));
        const int v = To8(visible, bitDepth);
        // Two pixels stretched over 468 columns meet in the middle: 233 * 2 / 468 is 0 and 234 * 2
        // / 468 is 1. The placeholder must therefore survive up to column 233, and the visible
        // colour start at 234.
        QCOMPARE(canvas.pixel(0, 0), before.pixel(0, 0));
        QCOMPARE(canvas.pixel(233, 59), before.pixel(233, 59));
        QCOMPARE(canvas.pixel(234, 0), qRgb(v, v, v));
        QCOMPARE(canvas.pixel(467, 59), qRgb(v, v, v));
    }

    // A palette picture counts as TransparentColour when exactly one entry has alpha 0 and the
    // rest are opaque. Any other chunk in these rows makes it Partial, even one whose entries are
    // all 255, and so changes the drawing from stretched to blended.
    void paletteTransparency_data()
    {
        QTest::addColumn<QList<int>>("alpha");
        QTest::addColumn<int>("kind");
        QTest::newRow("no chunk") << QList<int>{} << int(TPngTransparency::Opaque);
        QTest::newRow("one entry 0, the others 255")
            << QList<int>{255, 0, 255} << int(TPngTransparency::TransparentColour);
        QTest::newRow("one entry 0, the rest beyond the chunk")
            << QList<int>{0} << int(TPngTransparency::TransparentColour);
        QTest::newRow("two entries 0") << QList<int>{0, 0} << int(TPngTransparency::Partial);
        QTest::newRow("one half-transparent entry")
            << QList<int>{255, 128} << int(TPngTransparency::Partial);
        QTest::newRow("chunk with every entry 255")
            << QList<int>{255, 255} << int(TPngTransparency::Partial);
    }

    // The palette's transparency chunk decides the kind; pixels are drawn
    // stretched or blended accordingly, entries beyond the chunk opaque.
    void paletteTransparency()
    {
        QFETCH(QList<int>, alpha);
        QFETCH(int, kind);
        TPngFixture f = Palette8({}, {0, 1, 2, 3});
        f.Height = 2;
        // The second row runs backwards, so that a picture drawn upside down or with one row
        // repeated is noticed.
        f.Samples = {0, 1, 2, 3, 3, 2, 1, 0};
        for (int a : alpha)
            f.PaletteAlpha.push_back(std::uint8_t(a));
        QCOMPARE(int(ReadPng(WritePng(f)).Kind), kind);

        const QImage before = Placeholder();
        QImage canvas = before;
        QVERIFY(Draw(WritePng(f), canvas));
        if (kind == int(TPngTransparency::Partial))
            CompareBlended(f, canvas, before);
        else
            CompareStretched(f, canvas, before);
    }

    void halfTransparentBlend_data()
    {
        QTest::addColumn<int>("bitDepth");
        QTest::newRow("8 bits") << 8;
        QTest::newRow("16 bits, high byte") << 16;
    }

    // (a x src + (255 - a) x dst + 255) / 256 per channel, truncated:
    // (200, 100, 50) at alpha 128 over (9, 63, 185) gives (105, 82, 117).
    void halfTransparentBlend()
    {
        QFETCH(int, bitDepth);
        TPngFixture f;
        f.ColourType = 6;
        f.BitDepth = bitDepth;
        // The low byte is filled with ones, so a reader that rounds the 16-bit value instead of
        // taking its high byte would turn 200 into 201.
        const int low = bitDepth == 16 ? 0xFF : 0;
        const int shift = bitDepth == 16 ? 8 : 0;
        f.Samples = {std::uint16_t(200 << shift | low), std::uint16_t(100 << shift | low),
                     std::uint16_t(50 << shift | low), std::uint16_t(128 << shift | low)};
        QImage canvas(468, 60, QImage::Format_RGB32);
        canvas.fill(qRgb(9, 63, 185));
        QVERIFY(Draw(WritePng(f), canvas));
        // Red, traced: 128 * 200 + 127 * 9 + 255 = 26998, and 26998 / 256 = 105.46, cut to 105.
        QCOMPARE(canvas.pixel(0, 0), qRgb(105, 82, 117));
        // The picture is a single pixel and is not stretched, so its right and lower neighbours
        // keep the canvas colour.
        QCOMPARE(canvas.pixel(1, 0), qRgb(9, 63, 185));
        QCOMPARE(canvas.pixel(0, 1), qRgb(9, 63, 185));
    }

    void gamma_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("gammaChunk");
        QTest::addColumn<int>("colour"); // the corrected 8-bit colour
        // 255 x (64 / 255) ^ (1 / 2.2) = 136.04
        QTest::newRow("grey 8, gamma 1") << 0 << 8 << 64 << 100000 << 136;
        // Reduced to the high byte 64 first, then corrected: 136 (correcting
        // the full 16-bit value first would give 137).
        QTest::newRow("grey 16, gamma 1, high byte first") << 0 << 16 << 0x40FF << 100000 << 136;
        // The exponent 1 / (0.45455 * 2.2) is practically 1.
        QTest::newRow("grey 8, gamma 1/2.2 changes nothing") << 0 << 8 << 64 << 45455 << 64;
        QTest::newRow("grey 8, gamma 2") << 0 << 8 << 64 << 200000 << GammaCorrected(64, 2.0);
        QTest::newRow("true colour 8, gamma 1") << 2 << 8 << 64 << 100000 << 136;
        // Alpha 64 is blended as written, over the corrected colour.
        QTest::newRow("grey+alpha 8, gamma 1") << 4 << 8 << 64 << 100000 << 136;
        QTest::newRow("RGBA 8, gamma 1") << 6 << 8 << 64 << 100000 << 136;
    }

    // The gamma chunk corrects the colour samples with the exponent
    // 1 / (gamma x 2.2); alpha is left as it is.
    void gamma()
    {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(int, sample);
        QFETCH(int, gammaChunk);
        QFETCH(int, colour);
        TPngFixture f;
        f.ColourType = colourType;
        f.BitDepth = bitDepth;
        // PNG stores gamma as an integer multiplied by 100000, so 200000 means 2.0.
        f.Gamma = gammaChunk;
        const bool hasAlpha = colourType >= 4;
        const int channels = TPngFixture::Channels(colourType);
        // In types 4 and 6 the last channel is the alpha. It gets 64, the same number as the 8-bit
        // colour samples, so that correcting it by mistake would show as 136.
        f.Fill([&](int, int, int c) { return hasAlpha && c == channels - 1 ? 64 : sample; });

        const TPngPicture picture = ReadPng(WritePng(f));
        const uchar *p = picture.Pixels.constScanLine(0);
        QCOMPARE(int(p[0]), colour);
        QCOMPARE(int(p[2]), colour);
        QCOMPARE(int(p[3]), hasAlpha ? 64 : 255);

        QImage canvas(468, 60, QImage::Format_RGB32);
        canvas.fill(qRgb(9, 63, 185));
        QVERIFY(Draw(WritePng(f), canvas));
        // With alpha the corrected colour is blended over the canvas: red is (64 * 136 + 191 * 9 +
        // 255) / 256 = 41. Without alpha the one pixel is stretched and covers it.
        const QRgb want =
            hasAlpha ? qRgb(Blend(64, colour, 9), Blend(64, colour, 63), Blend(64, colour, 185))
                     : qRgb(colour, colour, colour);
        QCOMPARE(canvas.pixel(0, 0), want);
    }

    // A picture with an alpha channel larger than the banner is drawn from
    // (0, 0) unscaled and cut at 468x60.
    void partialTransparencyIsCut()
    {
        TPngFixture f;
        f.ColourType = 6;
        f.Width = 500;
        f.Height = 70;
        // Red tells the column and green the row, so any scaling or shift changes the colours
        // checked below. Alpha 255 makes the blend return the source exactly.
        f.Fill([](int x, int y, int c) {
            return c == 3 ? 255 : c == 0 ? x % 256 : c == 1 ? y : 77;
        });
        QImage canvas = Placeholder();
        QVERIFY(Draw(WritePng(f), canvas));
        QCOMPARE(canvas.size(), QSize(468, 60));
        QCOMPARE(canvas.pixel(0, 0), qRgb(0, 0, 77));
        QCOMPARE(canvas.pixel(300, 20), qRgb(300 % 256, 20, 77));
        QCOMPARE(canvas.pixel(467, 59), qRgb(467 % 256, 59, 77));
    }

    // Stretching without smoothing: banner pixel (x, y) shows picture pixel
    // (x * width / 468, y * height / 60).
    void stretchIsNearestNeighbour()
    {
        TPngFixture f;
        f.ColourType = 2;
        f.Width = 7;
        f.Height = 3;
        f.Fill([](int x, int y, int c) { return c == 0 ? x * 30 : c == 1 ? y * 100 : 5; });
        QImage canvas = Placeholder();
        QVERIFY(Draw(WritePng(f), canvas));
        QCOMPARE(canvas.pixel(66, 0), qRgb(0, 0, 5));    // 66 x 7 / 468 = 0.99
        QCOMPARE(canvas.pixel(67, 0), qRgb(30, 0, 5));   // 67 x 7 / 468 = 1.002
        QCOMPARE(canvas.pixel(133, 19), qRgb(30, 0, 5)); // 19 x 3 / 60 = 0.95
        // 134 x 7 / 468 = 2.004 and 20 x 3 / 60 = 1, the first row of the banner that shows
        // picture row 1.
        QCOMPARE(canvas.pixel(134, 20), qRgb(60, 100, 5));
        QCOMPARE(canvas.pixel(467, 59), qRgb(180, 200, 5));

        // Shrinking twice over takes every second pixel.
        f.Width = 936;
        // Samples belong to one size, so Fill runs again after the change. Drawing onto the used
        // canvas is fine, as an opaque picture covers all of it.
        f.Height = 120;
        f.Fill([](int x, int y, int c) { return c == 0 ? x % 256 : c == 1 ? y : x / 256; });
        QVERIFY(Draw(WritePng(f), canvas));
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 468; x += 13)
                QCOMPARE(canvas.pixel(x, y), qRgb((2 * x) % 256, 2 * y, (2 * x) / 256));
    }

    void brokenPicture_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QString>("message");
        // Small, but with the optional gamma and text chunks, so that each chunk named below is
        // there to be damaged.
        TPngFixture f;
        f.ColourType = 2;
        f.Width = 4;
        f.Height = 4;
        f.Gamma = 100000;
        f.TextChunk = true;
        f.Fill([](int x, int y, int c) { return x * 40 + y * 10 + c; });
        const QByteArray good = WritePng(f);
        // By default libpng merely warns about a bad checksum in an optional chunk such as gAMA or
        // tEXt. These rows require an error there too, as in the chunks that hold the picture.
        for (const char *chunk : {"IHDR", "gAMA", "tEXt", "IDAT", "IEND"})
            QTest::addRow("checksum of %s", chunk)
                << BreakChecksum(good, chunk) << QStringLiteral("CRC error");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("Invalid PNG picture");
        QTest::newRow("not a PNG file")
            << QByteArray("GIF89a....") << QStringLiteral("Invalid PNG picture");
        // IEND takes 12 bytes, so dropping 20 also cuts 8 bytes off the chunk before it.
        QTest::newRow("cut short")
            << good.left(good.size() - 20) << QStringLiteral("Invalid PNG picture");
        // 103 bytes whose sCAL chunk declares 1.5 GB: refused before libpng
        // allocates the chunk (fuzz/regressions/banner holds the file).
        QTest::newRow("chunk longer than the file")
            << QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACAQMAAAE/f6/xAAAABGdBTUEAAYag"
                                      "MeiWXwAAAANzQklUBAQEd/i1owAAAANQTFRFAP//GVwvJWAAAQBzQ0FM/oxn"
                                      "yAAAAABJRU5ErkJggg==")
            << QStringLiteral("Invalid PNG picture: the file ends too early");

        TPngFixture big;
        // One bit per pixel keeps these large pictures cheap to write.
        big.BitDepth = 1;
        const auto tooLarge = QStringLiteral("PNG picture too large");
        // One pixel past the limit of 4096 for a side, with the other side small, so that the side
        // length alone is the reason for refusal.
        big.Width = 4097;
        big.Fill([](int, int, int) { return 0; });
        QTest::newRow("4097 pixels wide") << WritePng(big) << tooLarge;
        big.Width = 1;
        big.Height = 4097;
        big.Fill([](int, int, int) { return 0; });
        QTest::newRow("4097 pixels high") << WritePng(big) << tooLarge;
        // A few kilobytes that would decode to 16 MiB and more.
        big.Width = 4096;
        // Both sides are within their limit here; it is the total that exceeds it: 4096 * 1025 * 4
        // = 16793600 bytes, against 16777216 for 1024 rows.
        big.Height = 1025;
        big.Fill([](int, int, int) { return 0; });
        QTest::newRow("too many pixels in all") << WritePng(big) << tooLarge;
    }

    // A reading failure draws nothing and reports the reader's message.
    void brokenPicture()
    {
        QFETCH(QByteArray, png);
        QFETCH(QString, message);
        const QImage before = Placeholder();
        QImage canvas = before;
        try {
            Draw(png, canvas);
            // QFAIL returns from the test and does not throw, so the catch below cannot swallow
            // it.
            QFAIL("no error");
        } catch (const TError &error) {
            QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
        }
        // This also holds for damage at the very end, as in the IEND row: the picture has to be
        // decoded completely before the first pixel is drawn.
        QCOMPARE(canvas, before);
    }

    // The counterpart of the "too many pixels" row: with one row fewer, 4096 x 1024 sits exactly
    // on the limit and must pass.
    void largestPictureIsAccepted()
    {
        TPngFixture f;
        f.BitDepth = 1;
        f.Width = 4096;
        f.Height = 1024;
        f.Fill([](int x, int, int) { return x & 1; });
        QCOMPARE(ReadPng(WritePng(f)).Pixels.size(), QSize(4096, 1024));
    }

    // A huge file is refused before it is read.
    void hugeFileIsRefused()
    {
        const QString path = FDir.filePath(QStringLiteral("huge.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing any picture data. The content is no PNG, so getting "too
        // large" instead of "Invalid PNG picture" shows that the size is checked first.
        QVERIFY(file.resize(PngMaxFileSize + 1));
        file.close();
        const QImage before = Placeholder();
        QImage canvas = before;
        try {
            DrawBanner(canvas, path);
            QFAIL("no error");
        } catch (const TError &error) {
            QVERIFY2(error.Message().startsWith(QLatin1String("PNG picture too large")),
                     qPrintable(error.Message()));
        }
        QCOMPARE(canvas, before);
        QFile::remove(path);
    }

    // A missing file, or a folder in its place, gives false and no error. An empty file is
    // different: it exists, and is reported as an invalid picture.
    void noFileDrawsNothing()
    {
        const QImage before = Placeholder();
        QImage canvas = before;
        QVERIFY(!DrawBanner(canvas, FDir.filePath(QStringLiteral("missing.dat"))));
        QVERIFY(!DrawBanner(canvas, FDir.path()));
        QCOMPARE(canvas, before);
    }

    void suiteBasic_data()
    {
        QTest::addColumn<QString>("name");
        const QDir suite(QStringLiteral(VALLUMO_TEST_DATA "/pngsuite"));
        for (const QString &name : suite.entryList({QStringLiteral("basn*.png")}))
            QTest::newRow(qPrintable(name)) << name;
    }

    // The suite's basic pictures, plain and interlaced, decode to the same
    // pixels as Qt's own reader gives, with the gamma chunk's correction.
    void suiteBasic()
    {
        QFETCH(QString, name);
        const QString folder = QStringLiteral(VALLUMO_TEST_DATA "/pngsuite/");
        // The interlaced twin differs in the fourth letter alone: basn becomes basi. The
        // replacement works on a copy, since name is still needed.
        const QString interlacedName = QString(name).replace(0, 4, QStringLiteral("basi"));
        const TPngPicture plain = ReadPng(ReadAll(folder + name));
        const TPngPicture interlaced = ReadPng(ReadAll(folder + interlacedName));
        QCOMPARE(interlaced.Pixels, plain.Pixels);
        // The fifth character of a suite name is the colour type; 4 and 6 are the types with an
        // alpha channel.
        const bool alphaChannel = name[4] == QLatin1Char('4') || name[4] == QLatin1Char('6');
        QCOMPARE(plain.Kind, alphaChannel ? TPngTransparency::Partial : TPngTransparency::Opaque);

        const QImage reference(folder + name);
        QVERIFY(!reference.isNull());
        QCOMPARE(plain.Pixels.size(), reference.size());
        // Every basic picture carries gamma 1.0.
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                // Qt's reader serves as the reference. Its channels are taken at 16 bits and cut
                // to the high byte before the correction, the same order as in the gamma test;
                // alpha is cut but not corrected.
                const QRgba64 want = reference.pixelColor(x, y).rgba64();
                const uchar *got = plain.Pixels.constScanLine(y) + 4 * x;
                QVERIFY2(got[0] == GammaCorrected(want.red() >> 8, 1.0)
                             && got[1] == GammaCorrected(want.green() >> 8, 1.0)
                             && got[2] == GammaCorrected(want.blue() >> 8, 1.0)
                             && got[3] == want.alpha() >> 8,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void suiteCorrupt_data()
    {
        QTest::addColumn<QString>("name");
        const QDir suite(QStringLiteral(VALLUMO_TEST_DATA "/pngsuite"));
        const QStringList names = suite.entryList({QStringLiteral("x*.png")});
        // A wrong folder or pattern would leave no rows and nothing tested, so an empty list is a
        // failure.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    // The suite's corrupted files are all refused.
    void suiteCorrupt()
    {
        QFETCH(QString, name);
        // The file is read outside the checked expression, so the error expected next can come
        // from ReadPng alone.
        const QByteArray bytes = ReadAll(QStringLiteral(VALLUMO_TEST_DATA "/pngsuite/") + name);
        QVERIFY_THROWS_EXCEPTION(TError, ReadPng(bytes));
    }
};

// Without a GUI application: the tests work on QImage and files and open no window, so no display
// is needed.
QTEST_GUILESS_MAIN(TestPng)
#include "test_png.moc"
