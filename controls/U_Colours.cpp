#include "controls/U_Colours.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF())
           + 0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor &first, const QColor &second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor LegibleWarningColour(const QColor &background)
{
    // The hue of a warning; its lightness is what the background leaves.
    const bool dark = Luminance(background) < 0.18;
    QColor colour = QColor::fromHsl(16, 200, dark ? 150 : 110);
    for (int step = 0; step < 64 && ContrastRatio(colour, background) < LegibleContrast; ++step)
        colour = QColor::fromHsl(16, 200, std::clamp(colour.lightness() + (dark ? 4 : -4), 0, 255));
    // A background of middle grey may leave no red-brown legible: black or
    // white, whichever reads.
    if (ContrastRatio(colour, background) < LegibleContrast)
        colour = dark ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}
