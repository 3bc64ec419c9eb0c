#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Dates as the platform writes them: local calendar days, seconds since 1970 at local midnight.
class ServerDates {
public:
    static QString dayText(qint64 secs); // "2015-09-03"
    static QString dayText(const QDate &date);
    static QDate dateOf(qint64 secs);
    static qint64 midnight(const QDate &date);
    // "2015-9-3" or "2015-09-03"; nothing when it is not a date.
    static std::optional<QDate> parseDay(const QString &text);
    static QString weekdayName(const QDate &date); // "星期四"
};
