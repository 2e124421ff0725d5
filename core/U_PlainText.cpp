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

// What breaks a line, for a blank to stand in for (as for any other space).
bool IsBreak(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// C0, DEL and C1.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString PlainText(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    bool blank = false; // a blank is due before the next character shown
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IsBreak(c) || QChar::isSpace(c)) {
            blank = !plain.isEmpty();
            continue;
        }
        if (IsDirectionControl(c) || IsControl(c))
            continue;
        if (blank)
            plain += u' ';
        blank = false;
        plain += QChar(c);
    }
    return plain;
}
