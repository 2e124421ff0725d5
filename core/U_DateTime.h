#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// A local wall-clock reading as days since 30 December 1899, the time of day
// as the fraction. 0 stands for "no file". For display and for comparing
// with file dates only: it names no instant.
using TDateTime = double;

// An instant, what the clock gives. A time zone changes how it reads, never
// what it is.
using TInstant = std::chrono::system_clock::time_point;

inline constexpr TDateTime EightHours = 1.0 / 3.0;

// How far ahead a file's date may lie and still count as written now: a
// clock set to local time as if it were universal time is off by at most
// 14 hours; a later date is a wrong one (docs/online.md).
inline constexpr TDateTime FutureSkew = 14.0 / 24.0;

// The reading of a QDateTime in its own time spec, and back to a plain
// wall-clock value (marked UTC only so that no zone moves it).
TDateTime DateTimeFromQDateTime(const QDateTime &wallClock);
QDateTime QDateTimeFromDateTime(TDateTime value);

TInstant Now();

// The instant's local wall-clock reading.
TDateTime LocalDateTime(TInstant at);

// The instant's calendar day in universal time: a feed is dated by one.
QDate UtcDate(TInstant at);

// The day in universal time of a local wall-clock reading, as the local
// time zone has it; invalid for 0 (no file).
QDate UtcDayOf(TDateTime local);

// Last-write time of a file in local time, turned from universal time with
// the offset in force now and reduced to what a file-system date can hold:
// two-second steps, years 1980 to 2107. 0 when there is no regular file at
// the path (nothing, a folder, a pipe, a device), or when its time cannot be
// so expressed.
TDateTime GetFileDate(const QString &path);

// "<date>" or "<date> <time>" in the locale's short date and long time
// formats, the year always with four digits; the time only when the time of
// day is not exactly 00:00:00.
QString FormatFileDate(TDateTime value, const QLocale &locale);
// Its two parts alone: a day in the short date format with a four-digit
// year, a time of day in the long time format without a time zone.
QString FormatDay(QDate day, const QLocale &locale);
QString FormatTimeOfDay(QTime time, const QLocale &locale);

// True when a file of that date (0: no file) was last written more than
// eight hours before now, both local readings.
bool IsOlderThanEightHours(TDateTime fileDate, TDateTime now);

// The rule both fetched files share: missing, unreadable, last written more
// than eight hours before now, or dated more than FutureSkew after now.
bool FileNeedsRefresh(const QString &path, TInstant now);
