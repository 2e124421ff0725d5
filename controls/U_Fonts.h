#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

// The family to ask for: the layout's own when the system has it, otherwise
// the first of its substitutes (QFont::insertSubstitutions) that it has, and
// the layout's own again when it has none of them. Asking for a family the
// system lacks ends in a substitute too, but only after the font
// configuration has ranked every installed face against it, on every start.
inline QString InstalledFamily(const QString &family)
{
    const auto installed = [](const QString &name) {
        return !QFontDatabase::styles(name).isEmpty();
    };
    if (installed(family))
        return family;
    for (const QString &substitute : QFont::substitutes(family))
        if (installed(substitute))
            return substitute;
    return family;
}

// The layout gives its fonts by character height in pixels, not in points,
// so that texts fit their boxes whatever the screen's resolution.
inline QFont PixelFont(const QString &family, int pixelSize)
{
    QFont font(InstalledFamily(family));
    font.setPixelSize(pixelSize);
    return font;
}

// The main window's font, Tahoma at 11 px; also the application's default
// (SetUpApplication).
inline QFont WindowFont()
{
    return PixelFont(QStringLiteral("Tahoma"), 11);
}
