#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// Time stamps (whole seconds since the epoch, as the server sends them) and the date texts
// the screens show, all in the device's local time zone.
class CommonFunc {
public:
    // "YYYY-MM-DD" of the local date of the time stamp.
    static QString unixToDate(qint64 stamp);
    // "YYYY-MM-DD HH:MM" local; seconds are dropped.
    static QString unixToTime(qint64 stamp);
    // The current time stamp, milliseconds rounded to the nearest second (a half rounds up).
    static qint64 nowToUnix();
    // The local date of nowToUnix.
    static QDate today();
    // The same rounding applied to a local date and time; a date alone is local midnight.
    static qint64 dateToUnix(const QDateTime &dateTime);
    static qint64 dateToUnix(const QDate &date);
    // 7 -> "07", 12 -> "12".
    static QString add0Num(int number);
    // The week-day character ("日" for Sunday ... "六" for Saturday) of a "Y-M-D" text;
    // empty when the text is not a date.
    static QString getWeek(const QString &date);

    // Milliseconds since the epoch used by nowToUnix; the system clock unless replaced.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

    static qint64 roundToSeconds(qint64 msecs);
};
