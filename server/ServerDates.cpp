/*
 * Converts between seconds since 1970, QDate and text, with days taken in the local time zone.
 */
#include "ServerDates.h"

#include <QDateTime>
#include <QStringList>

QDate ServerDates::dateOf(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs).date();
}

QString ServerDates::dayText(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ServerDates::dayText(qint64 secs) {
    return dayText(dateOf(secs));
}

qint64 ServerDates::midnight(const QDate &date) {
    // Where a clock change skips midnight, this is the first moment of the day that exists.
    return date.startOfDay().toSecsSinceEpoch();
}

std::optional<QDate> ServerDates::parseDay(const QString &text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        // At most four characters a part, so 2015-9-3 passes and 02015-9-3 does not.
        if (!ok || parts[i].size() > 4)
            return std::nullopt;
    }
    const QDate date(v[0], v[1], v[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString ServerDates::weekdayName(const QDate &date) {
    static const char16_t *const names[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    // dayOfWeek() runs from 1 to 7, so Thursday, 4, reads names[3]; an invalid date gives 0, so
    // the date must be valid.
    return QStringLiteral("星期") + QString::fromUtf16(names[date.dayOfWeek() - 1]);
}
