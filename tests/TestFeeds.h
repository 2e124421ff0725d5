#pragma once

#include <QByteArray>

// Rate feeds in the central bank's daily XML form, good and hostile.
namespace TestFeeds {

// The feed of 6 July 2026 (tests/data), and the rate file it must give.
QByteArray DailyFeed();
QByteArray DailyRates();

// A small good feed of two rates, USD=1.1415 and JPY=185.31.
QByteArray SmallFeed();

// Adds the column "body" and one row per hostile feed: each is one fault
// away from SmallFeed (not well formed, not the envelope, no rate, a rate
// that is no plain decimal number, a code that could break a rate line, a
// document type declaration), and none may give a rate file.
void AddHostileRows();

} // namespace TestFeeds
