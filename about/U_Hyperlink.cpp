/*
 * Cuts link text to leave room for the terminating zero; shorter text passes unchanged.
 */
#include "about/U_Hyperlink.h"

QString HyperlinkAddress(const QString &text)
{
    return text.left(HyperlinkBufferSize - 1);
}
