#include "core/U_DateTime.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace {

const QDate Epoch(1899, 12, 30);
constexpr qint64 MillisecondsPerDay = 24LL * 60 * 60 * 1000;

bool IsOpeningBracket(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[');
}

bool IsClosingBracket(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']');
}

// The locale's long time format without its time-zone part: a file time is
// a plain wall-clock value here. Removes every unquoted run of 't' with the
// brackets right around it and the blanks on either side; a plain scan, as
// this runs at every start.
QString LongTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted; // '' inside or outside quotes toggles twice
        } else if (!quoted && c == QLatin1Char('t')) {
            if (!result.isEmpty() && IsOpeningBracket(result.back()))
                result.chop(1);
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            while (i < format.size() && format.at(i) == QLatin1Char('t'))
                ++i;
            if (i < format.size() && IsClosingBracket(format.at(i)))
                ++i;
            while (i < format.size() && format.at(i).isSpace())
                ++i;
            result += QLatin1Char(' ');
            continue;
        }
        result += c;
        ++i;
    }
    return result.trimmed();
}

// The locale's short date format with every unquoted year field widened to
// four digits: Qt's short formats write "yy", which would show a file of
// 1999 and the date 0 (30 December 1899) alike as "99".
QString ShortDateFormat(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    result.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (!quoted && c == QLatin1Char('y')) {
            while (i < format.size() && format.at(i) == QLatin1Char('y'))
                ++i;
            result += QLatin1String("yyyy");
            continue;
        }
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        result += c;
        ++i;
    }
    return result;
}

} // namespace

TDateTime DateTimeFromQDateTime(const QDateTime &wallClock)
{
    const qint64 days = Epoch.daysTo(wallClock.date());
    const qint64 ms = wallClock.time().msecsSinceStartOfDay();
    return double(days) + double(ms) / double(MillisecondsPerDay);
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const double whole = std::floor(value);
    qint64 ms = std::llround((value - whole) * double(MillisecondsPerDay));
    qint64 days = qint64(whole);
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        ++days;
    }
    // Built as a plain wall-clock value: no time zone may shift it.
    return QDateTime(Epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

TInstant Now()
{
    return std::chrono::system_clock::now();
}

namespace {

qint64 MillisecondsSinceEpoch(TInstant at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

} // namespace

TDateTime LocalDateTime(TInstant at)
{
    return DateTimeFromQDateTime(QDateTime::fromMSecsSinceEpoch(MillisecondsSinceEpoch(at)));
}

QDate UtcDate(TInstant at)
{
    return QDateTime::fromMSecsSinceEpoch(MillisecondsSinceEpoch(at), Qt::UTC).date();
}

QDate UtcDayOf(TDateTime local)
{
    if (local == 0)
        return {};
    const QDateTime reading = QDateTimeFromDateTime(local);
    return QDateTime(reading.date(), reading.time(), Qt::LocalTime).toUTC().date();
}

TDateTime GetFileDate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return 0;
    const QDateTime utc = info.lastModified().toUTC();
    if (!utc.isValid())
        return 0;
    // The offset in force now, not the one of the file's date.
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    QDateTime local = utc.addSecs(offset);
    const QDate date = local.date();
    if (date.year() < 1980 || date.year() > 2107)
        return 0;
    const QTime time = local.time();
    const QTime reduced(time.hour(), time.minute(), time.second() & ~1);
    return DateTimeFromQDateTime(QDateTime(date, reduced, Qt::UTC));
}

QString FormatFileDate(TDateTime value, const QLocale &locale)
{
    const QDateTime at = QDateTimeFromDateTime(value);
    QString text = locale.toString(at.date(), ShortDateFormat(locale));
    const QTime time = at.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + locale.toString(time, LongTimeFormat(locale));
    return text;
}

QString FormatDay(QDate day, const QLocale &locale)
{
    return locale.toString(day, ShortDateFormat(locale));
}

QString FormatTimeOfDay(QTime time, const QLocale &locale)
{
    return locale.toString(time, LongTimeFormat(locale));
}

bool FileNeedsRefresh(const QString &path, TInstant at)
{
    const TDateTime date = GetFileDate(path);
    const TDateTime now = LocalDateTime(at);
    return IsOlderThanEightHours(date, now) || date > now + FutureSkew
           || !QFileInfo(path).isReadable();
}

bool IsOlderThanEightHours(TDateTime fileDate, TDateTime now)
{
    return now - EightHours > fileDate;
}
