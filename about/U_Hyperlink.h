#pragma once

#include <QString>

// The about window's link hands its address to the system's hyperlink
// navigation through a buffer of this many UTF-16 units, the terminating zero
// included.
inline constexpr int HyperlinkBufferSize = 1000;

// The address that the navigation receives for a link text: the text itself,
// cut to the 999 characters that fit the buffer before its terminating zero.
QString HyperlinkAddress(const QString &text);
