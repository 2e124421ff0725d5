#include "online/U_RateFeed.h"

#include "core/U_Rates.h"

#include <QXmlStreamReader>

namespace {

bool IsCube(const QXmlStreamReader &reader)
{
    return reader.name() == QLatin1String("Cube")
           && reader.namespaceUri() == QLatin1String(RateFeed::CubeNamespace);
}

} // namespace

QString RateFeedDateFault(QStringView date, QDate today)
{
    // Exactly "YYYY-MM-DD": QDate would take other forms too.
    bool shaped = date.size() == 10;
    for (qsizetype i = 0; shaped && i < date.size(); ++i)
        shaped = i == 4 || i == 7 ? date[i] == u'-' : date[i] >= u'0' && date[i] <= u'9';
    const QDate day = shaped ? QDate::fromString(date.toString(), Qt::ISODate) : QDate();
    if (!day.isValid())
        return QStringLiteral("a feed whose date is no date");
    if (day > today.addDays(1))
        return QStringLiteral("a feed dated %1, after tomorrow").arg(day.toString(Qt::ISODate));
    if (day.daysTo(today) > RateFeed::MaxAgeDays)
        return QStringLiteral("a feed dated %1, more than %2 days ago")
            .arg(day.toString(Qt::ISODate))
            .arg(RateFeed::MaxAgeDays);
    return QString();
}

std::optional<QByteArray> RateFeedToRateText(const QByteArray &body, QDate today, QString *fault,
                                             QDate *day)
{
    const auto refuse = [fault](const QString &why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    const QString notTheFeed = QStringLiteral("markup that is not the daily rate feed");
    QXmlStreamReader reader(body);
    QByteArray text;
    QString dateFault;
    int depth = 0;
    int datedDepth = 0; // the depth of the first dated Cube while inside it
    bool datedSeen = false;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Comes before the root element, so no entity it declares has
            // been used yet.
            return refuse(notTheFeed);
        case QXmlStreamReader::EntityReference:
            // An entity the reader could not resolve: there is no text to
            // take in its place.
            return refuse(notTheFeed);
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (reader.name() != QLatin1String("Envelope")
                    || reader.namespaceUri() != QLatin1String(RateFeed::EnvelopeNamespace))
                    return refuse(notTheFeed);
            } else if (datedDepth > 0) {
                if (depth == datedDepth + 1 && IsCube(reader)) {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    // The rules of a rate file's lines. Latin-1 turns any
                    // other character into "?", which neither rule takes.
                    const QByteArray currency =
                        attributes.value(QLatin1String("currency")).toString().toLatin1();
                    const QByteArray rate =
                        attributes.value(QLatin1String("rate")).toString().toLatin1();
                    if (!IsRateCode(currency) || !IsRateValue(rate))
                        return refuse(notTheFeed);
                    text += currency;
                    text += '=';
                    text += rate;
                    text += "\r\n";
                }
            } else if (!datedSeen && IsCube(reader)
                       && reader.attributes().hasAttribute(QLatin1String("time"))) {
                datedDepth = depth;
                const QXmlStreamAttributes attributes = reader.attributes();
                const QStringView time = attributes.value(QLatin1String("time"));
                dateFault = RateFeedDateFault(time, today);
                if (day && dateFault.isEmpty())
                    *day = QDate::fromString(time.toString(), Qt::ISODate);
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
        return refuse(notTheFeed);
    if (!dateFault.isEmpty())
        return refuse(dateFault);
    // What the feed gives may replace a rate file by the same rule as any
    // rate body (a currency twice, say, may not).
    const QString lineFault = RateTextFault(text);
    if (!lineFault.isEmpty())
        return refuse(QStringLiteral("a feed whose rates break the rule of a rate file: ")
                      + lineFault);
    return text;
}
