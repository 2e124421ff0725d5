#pragma once

#include <QColor>

// The contrast ratio of two colours as the accessibility guidelines count
// it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances, from 1 (the
// same) to 21 (black on white).
double ContrastRatio(const QColor &first, const QColor &second);

// The least contrast text must keep against its background to be read by
// someone with moderately low vision.
inline constexpr double LegibleContrast = 4.5;

// A warning's text colour on that background: a red-brown, darkened on a
// light background (lightened on a dark one) until it keeps LegibleContrast.
QColor LegibleWarningColour(const QColor &background);
