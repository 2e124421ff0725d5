// File dates, the date-time number, the eight-hour rule and the update label's text.

#include "main/U_DateTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void fileDate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rates.dat"));
        QCOMPARE(GetFileDate(path), 0.0);  // missing
        QCOMPARE(GetFileDate(dir.path()), 0.0);  // a folder

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        auto dateOf = [&](const QDateTime &modified) {
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            return QDateTimeFromDateTime(GetFileDate(path));
        };
        // The tests run with TZ=UTC, so local time is universal time.
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 1, 500), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC));
        QCOMPARE(dateOf(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC)),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC));
        QCOMPARE(GetFileDate(path) > 0, true);
        dateOf(QDateTime(QDate(1979, 12, 31), QTime(23, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0);  // before file-system dates begin
        dateOf(QDateTime(QDate(2108, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(GetFileDate(path), 0.0);
    }

    void dateTimeRoundTrip()
    {
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
        QCOMPARE(DateTimeFromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0), Qt::UTC)), 2.75);
        const QDateTime at(QDate(2026, 7, 6), QTime(16, 0, 0), Qt::UTC);
        QCOMPARE(QDateTimeFromDateTime(DateTimeFromQDateTime(at)), at);
    }

    void eightHourRule()
    {
        const TDateTime file = DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(8, 0), Qt::UTC));
        auto at = [](int hour, int minute) {
            return DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(hour, minute), Qt::UTC));
        };
        QVERIFY(!IsOlderThanEightHours(file, at(15, 59)));
        QVERIFY(!IsOlderThanEightHours(file, at(16, 0)));
        QVERIFY(IsOlderThanEightHours(file, at(16, 1)));
        QVERIFY(IsOlderThanEightHours(0, at(0, 0)));  // no file
    }

    void updateLabelDate()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(FormatFileDate(0, us), QStringLiteral("12/30/99"));
        const TDateTime midnight =
            DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(0, 0), Qt::UTC));
        QCOMPARE(FormatFileDate(midnight, us), QStringLiteral("7/6/26"));
        const TDateTime afternoon =
            DateTimeFromQDateTime(QDateTime(QDate(2026, 7, 6), QTime(16, 0, 2), Qt::UTC));
        QCOMPARE(FormatFileDate(afternoon, us), QStringLiteral("7/6/26 4:00:02 PM"));
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(FormatFileDate(afternoon, german), QStringLiteral("06.07.26 16:00:02"));
        // The time zone goes with the brackets and blanks around it; quoted
        // text stays.
        QCOMPARE(FormatFileDate(afternoon, QLocale(QLocale::Catalan, QLocale::Spain)),
                 QStringLiteral("6/7/26 16:00:02"));
        QCOMPARE(FormatFileDate(afternoon, QLocale(QLocale::Cantonese, QLocale::HongKong)),
                 QStringLiteral("2026/7/6 \u4e0b\u53484:00:02"));
        QCOMPARE(FormatFileDate(afternoon, QLocale(QLocale::Bulgarian, QLocale::Bulgaria)),
                 QStringLiteral("6.07.26 \u0433. 16:00:02 \u0447."));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_datetime.moc"
