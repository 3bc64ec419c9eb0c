#pragma once

#include <QDate>
#include <QString>

// The day texts of the attendance screens.
class AttendanceDay {
public:
    // "2015年9月3日        星期四": no leading zeros, eight spaces before the weekday; empty for
    // a date that is not one.
    static QString title(const QDate &day);
    // "2015-09-03": the key of the day's statistics record.
    static QString key(const QDate &day);
    // The date that year, month (1 to 12) and day denote by calendar arithmetic: day 0 is the
    // last day of the month before, one past the month's length the 1st of the next.
    static QDate of(int year, int month, int day);
};
