#include "online/U_PngReader.h"

#include "main/U_Errors.h"

// Provisional until the libpng reader is in place.
TPngPicture ReadPng(const QByteArray &)
{
    throw TError(QStringLiteral("PNG reading is not available"));
}
