#include "online/U_RateFeed.h"

#include <QXmlStreamReader>

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits, optionally followed by a point and digits: what the feed writes,
// and what the rate file's reader takes in either edition's reading.
bool IsPlainDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < size && IsDigit(text[i]))
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < size && text[i] == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    return i == size;
}

// A code that cannot break a rate line: no "=", no line break, nothing the
// catalogue could not hold.
bool IsCurrencyCode(QStringView text)
{
    if (text.size() != 3)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    return true;
}

bool IsCube(const QXmlStreamReader &reader)
{
    return reader.name() == QLatin1String("Cube")
           && reader.namespaceUri() == QLatin1String(RateFeed::CubeNamespace);
}

} // namespace

std::optional<QByteArray> RateFeedToRateText(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    QByteArray text;
    int depth = 0;
    int datedDepth = 0; // the depth of the first dated Cube while inside it
    bool datedSeen = false;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Comes before the root element, so no entity it declares has
            // been used yet.
            return std::nullopt;
        case QXmlStreamReader::EntityReference:
            // An entity the reader could not resolve: there is no text to
            // take in its place.
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (reader.name() != QLatin1String("Envelope")
                    || reader.namespaceUri() != QLatin1String(RateFeed::EnvelopeNamespace))
                    return std::nullopt;
            } else if (datedDepth > 0) {
                if (depth == datedDepth + 1 && IsCube(reader)) {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    const QStringView currency = attributes.value(QLatin1String("currency"));
                    const QStringView rate = attributes.value(QLatin1String("rate"));
                    if (!IsCurrencyCode(currency) || !IsPlainDecimal(rate))
                        return std::nullopt;
                    text += currency.toLatin1();
                    text += '=';
                    text += rate.toLatin1();
                    text += "\r\n";
                }
            } else if (!datedSeen && IsCube(reader)
                       && reader.attributes().hasAttribute(QLatin1String("time"))) {
                datedDepth = depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == datedDepth) {
                datedDepth = 0;
                datedSeen = true;
            }
            --depth;
            break;
        default: break;
        }
    }
    // Read to the end: a document that breaks off or goes wrong after the
    // rates is not taken either.
    if (reader.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}
