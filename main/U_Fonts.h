#pragma once

#include <QFont>
#include <QString>

// The layout gives its fonts by character height in pixels, not in points,
// so that texts fit their boxes whatever the screen's resolution.
inline QFont PixelFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}
