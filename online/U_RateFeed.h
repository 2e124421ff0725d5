#pragma once

#include <QByteArray>

#include <optional>

// The European Central Bank's daily reference rates as XML: an envelope in
// the gesmes namespace holding Cube elements of the eurofxref vocabulary,
// the rates of one day in a Cube dated by its time attribute.
namespace RateFeed {

inline constexpr char EnvelopeNamespace[] = "http://www.gesmes.org/xml/2002-08-01";
inline constexpr char CubeNamespace[] = "http://www.ecb.int/vocabulary/2002-08-01/eurofxref";

} // namespace RateFeed

// The rate file text of a feed: one line "CODE=rate" ending in CR LF for each
// rate of the first dated Cube, in the feed's order, the rate exactly as the
// feed writes it. Nothing when the body is not well-formed XML, is not the
// feed's envelope, holds no rate, has a currency that is not three capital
// letters or a rate that is not a plain decimal number (digits, optionally a
// point and more digits), or has a document type declaration. Entities are
// never expanded: a declaration ends the reading before anything uses it.
std::optional<QByteArray> RateFeedToRateText(const QByteArray &body);
