#pragma once

#include "data/U_Data.h"

#include <QByteArray>

// The text of a rate file of the given number of lines: the catalogue's
// codes first (the euro excepted, whose line the program adds itself), then
// made-up codes AAAA, AAAB... so that every code is unique and the last one
// is the worst case of a lookup.
inline QByteArray MakeRateFileText(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 16);
    int made = 0;
    for (int i = 1; i < CurrencyCount && made < lines; ++i, ++made)
        text += QByteArray(CurrencyDescriptions()[i].Code) + '='
                + QByteArray::number(1.0 + i / 7.0, 'f', 4) + "\r\n";
    for (int n = 0; made < lines; ++n, ++made) {
        char code[5] = {char('A' + n / 17576 % 26), char('A' + n / 676 % 26),
                        char('A' + n / 26 % 26), char('A' + n % 26), '\0'};
        text +=
            QByteArray(code) + '=' + QByteArray::number(0.5 + (n % 1000) / 3.0, 'f', 4) + "\r\n";
    }
    return text;
}

// The code of the rate file's last line.
inline QString LastRateCode(const QByteArray &rateFileText)
{
    const qsizetype end = rateFileText.lastIndexOf("\r\n", rateFileText.size() - 3);
    const QByteArray line = rateFileText.mid(end < 0 ? 0 : end + 2);
    return QString::fromLatin1(line.left(line.indexOf('=')));
}
