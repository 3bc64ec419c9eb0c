/*
 * Formats a day as a heading or a record key and builds a day from loose numbers; title() gets its
 * weekday by handing the text of key() to CommonFunc.
 */
#include "AttendanceDay.h"

#include "dialogs/SelectCalendarDialog.h"
#include "shell/CommonFunc.h"

QString AttendanceDay::title(const QDate &day) {
    if (!day.isValid())
        return QString();
    return QStringLiteral("%1年%2月%3日        星期")
               .arg(day.year())
               .arg(day.month())
               .arg(day.day()) +
           CommonFunc::getWeek(key(day));
}

QString AttendanceDay::key(const QDate &day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(CommonFunc::add0Num(day.month()), CommonFunc::add0Num(day.day()));
}

QDate AttendanceDay::of(int year, int month, int day) {
    // The helper counts months from 0, so March goes in as 2.
    return SelectCalendarDialog::normalise(year, month - 1, day);
}
