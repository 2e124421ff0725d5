#include "core/U_PlainText.h"

namespace {

// Unicode's Bidi_Control characters: the Arabic letter mark, the left-to-
// right and right-to-left marks, the embeddings, overrides and their end,
// and the isolates and their end.
bool IsDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString PlainText(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    bool blank = false; // a blank is due before the next character shown
    for (const QChar c : text) {
        // Tabs, line breaks, NEL and the line and paragraph separators are
        // spaces to Qt as well.
        if (c.isSpace()) {
            blank = !plain.isEmpty();
            continue;
        }
        // C0, DEL and C1.
        if (IsDirectionControl(c.unicode()) || c.category() == QChar::Other_Control)
            continue;
        if (blank)
            plain += u' ';
        blank = false;
        plain += c;
    }
    return plain;
}
