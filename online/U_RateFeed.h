#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The European Central Bank's daily reference rates as XML: an envelope in
// the gesmes namespace holding Cube elements of the eurofxref vocabulary,
// the rates of one day in a Cube dated by its time attribute.
namespace RateFeed {

inline constexpr char EnvelopeNamespace[] = "http://www.gesmes.org/xml/2002-08-01";
inline constexpr char CubeNamespace[] = "http://www.ecb.int/vocabulary/2002-08-01/eurofxref";

// How old a feed may be and still replace the kept rates, in days. The bank
// sets rates on every working day; its longest pause (Christmas to the new
// year, Easter) is four or five days. Two weeks leave room for that and for
// a mirror that lags a few days, while a feed of an earlier month (a cache
// or mirror gone stale, an archive served in its place) keeps the rates the
// program has.
inline constexpr qint64 MaxAgeDays = 14;

} // namespace RateFeed

// Why a feed's date (its time attribute, "YYYY-MM-DD") may not stand for
// today's rates; empty when it may. It must be a real date, not after the
// day after today (a time zone east of the bank's may already have that
// day), and at most RateFeed::MaxAgeDays before today. today is the date in
// universal time now; the caller says what now is.
QString RateFeedDateFault(QStringView date, QDate today);

// The rate file text of a feed: one line "CODE=rate" ending in CR LF for each
// rate of the first dated Cube, in the feed's order, the rate exactly as the
// feed writes it. Nothing when the body is not well-formed XML, is not the
// feed's envelope, holds no rate, is dated as RateFeedDateFault refuses, has
// a currency that is not three capital letters or a rate that IsRateValue
// (U_Rates) refuses, has a document type declaration, or gives a text that
// RateTextFault refuses (the same currency twice); *fault (when given) then
// says why. Entities are never expanded: a declaration ends the
// reading before anything uses it.
// *day (when given) is set to the day the rates are of, the dated Cube's.
std::optional<QByteArray> RateFeedToRateText(const QByteArray &body, QDate today,
                                             QString *fault = nullptr, QDate *day = nullptr);
