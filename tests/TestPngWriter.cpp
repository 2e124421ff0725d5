/*
 * Turns a picture given as raw samples into the bytes of a PNG file in memory with libpng, and
 * damages such bytes on purpose. WritePng packs each row into the file's layout, sets the optional
 * chunks the fixture asks for, and lets libpng write through a callback into a QByteArray.
 * BreakChecksum then walks a finished file chunk by chunk. An error reported by libpng or a chunk
 * that is not found ends the run through qFatal.
 */
#include "TestPngWriter.h"

#include <QtGlobal>

#include <png.h>

#include <cstring>

namespace {

// libpng requires that its error handler does not return. qFatal ends the process, so WritePng
// needs no setjmp recovery path.
void OnWriteError(png_structp, png_const_charp message)
{
    qFatal("cannot write the test picture: %s", message);
}

void OnWrite(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// The bytes are already in the QByteArray, so there is nothing to flush. It is still passed,
// because with a null pointer libpng would use its own flush, which takes the target for a FILE.
void OnFlush(png_structp)
{
}

// One row in the file's layout: samples packed from the high bit down, or
// two bytes big-endian at 16 bits.
std::vector<png_byte> PackRow(const TPngFixture &f, int y)
{
    const int samples = f.Width * TPngFixture::Channels(f.ColourType);
    // The size is rounded up to whole bytes: 5 samples of 2 bits are 10 bits, which take 2 bytes.
    // The zeros matter, as the small depths are ORed in.
    std::vector<png_byte> row(size_t((samples * f.BitDepth + 7) / 8), 0);
    for (int i = 0; i < samples; ++i) {
        const std::uint16_t v = f.Samples[size_t(y * samples + i)];
        if (f.BitDepth == 16) {
            row[size_t(2 * i)] = png_byte(v >> 8);
            row[size_t(2 * i + 1)] = png_byte(v & 0xFF);
        } else if (f.BitDepth == 8) {
            row[size_t(i)] = png_byte(v);
        } else {
            const int bit = i * f.BitDepth;
            // At depth 2, sample 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4, so the value 3
            // becomes 0x30. A value too large for the depth would spill into its left neighbour.
            row[size_t(bit / 8)] |= png_byte(v << (8 - f.BitDepth - bit % 8));
        }
    }
    return row;
}

} // namespace

int TPngFixture::Channels(int colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

QByteArray WritePng(const TPngFixture &f)
{
    QByteArray out;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, OnWrite, OnFlush);
    png_set_IHDR(png, info, png_uint_32(f.Width), png_uint_32(f.Height), f.BitDepth, f.ColourType,
                 f.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto &entry : f.Palette)
        palette.push_back({entry[0], entry[1], entry[2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!f.PaletteAlpha.empty())
        png_set_tRNS(png, info, f.PaletteAlpha.data(), int(f.PaletteAlpha.size()), nullptr);
    if (f.TransparentColour) {
        // Grey and colour fields are both filled; libpng writes those that fit the colour type in
        // the header.
        png_color_16 colour{};
        colour.gray = (*f.TransparentColour)[0];
        colour.red = (*f.TransparentColour)[0];
        colour.green = (*f.TransparentColour)[1];
        colour.blue = (*f.TransparentColour)[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (f.Gamma != 0)
        png_set_gAMA_fixed(png, info, f.Gamma);
    png_text text{};
    char key[] = "Comment";
    char value[] = "test picture";
    if (f.TextChunk) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = key;
        text.text = value;
        png_set_text(png, info, &text, 1);
    }
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < f.Height; ++y)
        rows.push_back(PackRow(f, y));
    for (auto &row : rows)
        pointers.push_back(row.data());
    png_write_info(png, info);
    // Whole rows are passed for interlaced pictures too: png_write_image makes the Adam7 passes
    // itself. The pointers lead into rows, which must live until then.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray BreakChecksum(QByteArray png, const char *chunkType)
{
    // The chunks follow the 8 signature bytes. Each has 4 bytes of length, 4 of type, the data and
    // 4 of checksum, hence the step of 12 + length.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const auto *p = reinterpret_cast<const unsigned char *>(png.constData() + at);
        const qsizetype length = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (std::memcmp(p + 4, chunkType, 4) == 0) {
            // For IHDR, at is 8 and length is 13, so the checksum begins at byte 29, and its
            // lowest bit is flipped there.
            png[at + 8 + length] = char(png[at + 8 + length] ^ 0x01);
            return png;
        }
        at += 12 + length;
    }
    qFatal("no %s chunk", chunkType);
}
