#include "online/U_PngReader.h"

#include "core/Edition.h"
#include "core/U_Errors.h"

#include <QtEndian>

#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// libpng reports errors by longjmp. Every frame it may jump out of holds only
// plain data: the functions that call setjmp create no C++ object, so no
// destructor is skipped, and the exception is thrown only after libpng's
// structures are destroyed.

namespace {

// Compressed ancillary chunks are never inflated: the banner has no use for
// their contents, and skipping them keeps a small file from expanding into
// a large allocation. Their checksums are still verified.
constexpr char SkippedChunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT";
constexpr int SkippedChunkCount = 5;
constexpr png_alloc_size_t ChunkMemoryLimit = 1 << 20;

struct TReadState
{
    const png_byte *Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
    char Message[256] = {};
};

struct THeader
{
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int BitDepth = 0;
    int ColourType = 0;
    bool HasTransparency = false;
    int TransparencyCount = 0;
    png_byte PaletteAlpha[256] = {};
    png_fixed_point Gamma = 0; // 0: no gamma chunk
};

void OnError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<TReadState *>(png_get_error_ptr(png));
    std::snprintf(state->Message, sizeof state->Message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
}

void OnRead(png_structp png, png_bytep out, size_t length)
{
    auto *state = static_cast<TReadState *>(png_get_io_ptr(png));
    if (length > state->Size - state->Position)
        png_error(png, "the file ends too early");
    std::memcpy(out, state->Data + state->Position, length);
    state->Position += length;
}

// Reads everything up to the image data. False after a libpng error.
bool ReadHeader(png_structp png, png_infop info, TReadState *state, THeader *header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, state, OnRead);
    // A checksum error is an error for every chunk, ancillary ones included.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                                reinterpret_cast<png_const_bytep>(SkippedChunks),
                                SkippedChunkCount);
    png_set_chunk_malloc_max(png, ChunkMemoryLimit);
    png_read_info(png, info);

    int interlace = 0;
    png_get_IHDR(png, info, &header->Width, &header->Height, &header->BitDepth, &header->ColourType,
                 &interlace, nullptr, nullptr);
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, &alpha, &count, &colour) != 0) {
        header->HasTransparency = true;
        header->TransparencyCount = count;
        if (header->ColourType == PNG_COLOR_TYPE_PALETTE && alpha != nullptr)
            std::memcpy(header->PaletteAlpha, alpha, size_t(count > 256 ? 256 : count));
    }
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0 && gamma > 0)
        header->Gamma = gamma;
    return true;
}

// Decodes the pixels as 8-bit RGBA into the rows and reads the chunks after
// them up to the end. False after a libpng error.
bool ReadPixels(png_structp png, png_infop info, png_bytepp rows, png_uint_32 width)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand(png); // palette to RGB, low bit depths to 8, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row layout");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

class TReadStruct
{
public:
    explicit TReadStruct(TReadState *state)
    {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
        if (Png)
            Info = png_create_info_struct(Png);
    }
    ~TReadStruct() { Destroy(); }
    TReadStruct(const TReadStruct &) = delete;
    TReadStruct &operator=(const TReadStruct &) = delete;

    void Destroy()
    {
        if (Png)
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
        Png = nullptr;
        Info = nullptr;
    }

    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

[[noreturn]] void Fail(TReadStruct &reader, const QString &message)
{
    reader.Destroy();
    throw TError(message);
}

[[noreturn]] void FailInvalid(TReadStruct &reader, const TReadState &state)
{
    reader.Destroy();
    RaiseInvalidPicture(QString::fromLatin1(state.Message));
}

TPngTransparency KindOf(const THeader &header)
{
    switch (header.ColourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA: return TPngTransparency::Partial;
    case PNG_COLOR_TYPE_PALETTE: {
        if (!header.HasTransparency)
            return TPngTransparency::Opaque;
        // One entry fully transparent and every other one opaque (entries
        // beyond the chunk's end are opaque).
        int transparent = 0;
        for (int i = 0; i < header.TransparencyCount; ++i) {
            if (header.PaletteAlpha[i] == 0)
                ++transparent;
            else if (header.PaletteAlpha[i] != 255)
                return TPngTransparency::Partial;
        }
        return transparent == 1 ? TPngTransparency::TransparentColour : TPngTransparency::Partial;
    }
    default:
        return header.HasTransparency ? TPngTransparency::TransparentColour
                                      : TPngTransparency::Opaque;
    }
}

// The gamma chunk's correction on the 8-bit colour samples: the exponent
// 1 / (gamma x 2.2), rounded to the nearest step.
void ApplyGamma(QImage &pixels, png_fixed_point chunkValue)
{
    const double exponent = 1.0 / (double(chunkValue) / 100000.0 * 2.2);
    std::array<uchar, 256> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uchar(std::lround(255.0 * std::pow(i / 255.0, exponent)));
    for (int y = 0; y < pixels.height(); ++y) {
        uchar *p = pixels.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
    }
}

// libpng allocates a chunk's declared length before it reads the chunk, so
// a file of a hundred bytes that declares a chunk of 1.5 GB costs 1.5 GB. No
// chunk up to IEND can be longer than what is left of the file; false when
// one claims to be. What libpng refuses by itself (no PNG signature, a
// length above 2^31 - 1) is left to it, with its own message.
bool ChunksFitTheFile(const QByteArray &bytes)
{
    constexpr qsizetype SignatureSize = 8;
    constexpr qsizetype FrameSize = 12; // length, type and checksum
    const auto *data = reinterpret_cast<const png_byte *>(bytes.constData());
    if (bytes.size() < SignatureSize || png_sig_cmp(data, 0, SignatureSize) != 0)
        return true;
    qsizetype at = SignatureSize;
    while (bytes.size() - at >= 8) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (length > PNG_UINT_31_MAX)
            return true;
        if (qint64(length) > qint64(bytes.size() - at) - FrameSize)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += FrameSize + qsizetype(length);
    }
    return true;
}

} // namespace

TPngPicture ReadPng(const QByteArray &bytes)
{
    if (!ChunksFitTheFile(bytes))
        RaiseInvalidPicture(QStringLiteral("the file ends too early"));
    TReadState state;
    state.Data = reinterpret_cast<const png_byte *>(bytes.constData());
    state.Size = size_t(bytes.size());
    TReadStruct reader(&state);
    if (!reader.Png || !reader.Info)
        Fail(reader, Edition().PictureNoMemory);

    THeader header;
    if (!ReadHeader(reader.Png, reader.Info, &state, &header))
        FailInvalid(reader, state);
    if (header.Width > png_uint_32(PngMaxSide) || header.Height > png_uint_32(PngMaxSide))
        Fail(reader, Edition().PictureTooWide.arg(header.Width).arg(header.Height).arg(PngMaxSide));
    if (qint64(header.Width) * qint64(header.Height) > PngMaxPixels)
        Fail(reader,
             Edition().PictureTooManyPixels.arg(header.Width).arg(header.Height).arg(PngMaxPixels));

    TPngPicture picture;
    picture.Kind = KindOf(header);
    picture.Pixels = QImage(int(header.Width), int(header.Height), QImage::Format_RGBA8888);
    if (picture.Pixels.isNull())
        Fail(reader, Edition().PictureNoMemory);
    std::vector<png_bytep> rows(header.Height);
    for (int y = 0; y < int(header.Height); ++y)
        rows[size_t(y)] = picture.Pixels.scanLine(y);
    if (!ReadPixels(reader.Png, reader.Info, rows.data(), header.Width))
        FailInvalid(reader, state);
    reader.Destroy();

    if (header.Gamma != 0)
        ApplyGamma(picture.Pixels, header.Gamma);
    return picture;
}
