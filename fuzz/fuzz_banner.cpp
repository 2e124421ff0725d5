// A banner file of any bytes: either a picture that is drawn onto the banner
// area or the reader's error, never a crash, a leak or a read out of bounds.
#include "core/U_Errors.h"
#include "online/U_PngReader.h"
#include "online/U_banner.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TPngPicture picture = ReadPng(bytes);
        QImage canvas(468, 60, QImage::Format_RGB32);
        canvas.fill(Qt::blue);
        DrawPngPicture(canvas, picture);
    } catch (const TError &) {
    }
    return 0;
}
