#pragma once

#include <QByteArray>
#include <QImage>

// How a decoded banner picture is put onto the banner area.
enum class TPngTransparency { Opaque, TransparentColour, Partial };

// A decoded PNG picture: 8-bit RGBA pixels (16-bit samples reduced to their
// high byte, then the gamma chunk applied to the colour samples), and its
// kind of transparency. For the one-transparent-colour kind the pixels of
// that colour have alpha 0 and all others 255; an opaque picture has alpha
// 255 throughout.
struct TPngPicture
{
    QImage Pixels; // Format_RGBA8888
    TPngTransparency Kind = TPngTransparency::Opaque;
};

// The largest picture the reader accepts: at most this many pixels in either
// direction, and at most PngMaxPixels pixels in all (16 MiB decoded). Larger
// pictures are refused before their pixels are decoded.
inline constexpr int PngMaxSide = 4096;
inline constexpr qint64 PngMaxPixels = 4096LL * 1024;
// A banner file larger than this is refused unread.
inline constexpr qint64 PngMaxFileSize = 64LL * 1024 * 1024;

// Decodes a PNG file's bytes; raises TError with the reader's message (in
// the edition's language) when they are not a valid PNG picture or when the
// picture is too large.
TPngPicture ReadPng(const QByteArray &bytes);
