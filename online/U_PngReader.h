#pragma once

#include <QByteArray>
#include <QImage>

// How a decoded banner picture is put onto the banner area.
enum class TPngTransparency { Opaque, TransparentColour, Partial };

// A decoded PNG picture: 8-bit RGBA pixels (gamma applied to the colour
// samples), its kind of transparency, and for the one-transparent-colour kind
// which pixels are the transparent colour (alpha 0 in Pixels).
struct TPngPicture
{
    QImage Pixels;  // Format_RGBA8888
    TPngTransparency Kind = TPngTransparency::Opaque;
};

// Decodes a PNG file's bytes; raises TError with the reader's message (in
// English) when they are not a valid PNG picture.
TPngPicture ReadPng(const QByteArray &bytes);
