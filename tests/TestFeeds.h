#pragma once

#include <QByteArray>
#include <QDate>

// Rate feeds in the central bank's daily XML form, good and hostile.
namespace TestFeeds {

// Today in universal time, the day the feeds below are dated.
QDate Today();

// The feed with the date of its rates (its first time attribute) replaced.
QByteArray Dated(const QByteArray &feed, const QByteArray &date);

// The feed of 6 July 2026 (tests/data) dated today, as a fresh feed is, and
// the rate file it must give.
QByteArray DailyFeed();
QByteArray DailyRates();

// The UN's operational rates of November 2026 (tests/data), effective on
// the first of this month in universal time, as this month's table is.
QByteArray WorldTableOfThisMonth();

// The central bank's 90-day history of 10 December 2020 (tests/data: 64
// days, 32 codes) with every day moved by the same number of days, so that
// its newest (the first) is the day given; yesterday in universal time when
// none is given, as a fresh history is.
QByteArray NinetyDays(QDate newest = QDate());

// A small good feed of two rates, USD=1.1415 and JPY=185.31, dated today.
QByteArray SmallFeed();

// Adds one row per feed that is good but for its date (in the future, no
// date, a day that does not exist, years old) to a table whose column
// "body" is there.
void AddOddDateRows();

// Adds the column "body" and one row per hostile feed: each is one fault
// away from SmallFeed (not well formed, not the envelope, no rate, a rate
// that is no plain decimal number, a code that could break a rate line, a
// document type declaration), and none may give a rate file.
void AddHostileRows();

} // namespace TestFeeds
