#pragma once

#include <QImage>

// The built-in pictures as ready pixels, compiled into the program by the
// build (tools/pack_pictures.cpp reads resources/ into U_PictureData.cpp), so
// that showing them decodes nothing. The pixels stay where they are: an image
// made on them is read-only and shares them until something draws on it.
struct TPackedPicture
{
    int Width;
    int Height;
    int BytesPerLine;
    QImage::Format Format;
    const uchar *Pixels;
    const QRgb *Colors; // the colour table of an Indexed8 picture
    int ColorCount;
};

// The picture of the given name ("coins/coin_eur", "icon_16") for the given
// density (1, or 2 for its "@2x" twin); null for a name not built in.
const TPackedPicture *FindPackedPicture(const char *name, int scale);
