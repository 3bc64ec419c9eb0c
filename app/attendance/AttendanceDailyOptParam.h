/*
 * Carries one calendar day between screens as a QVariantMap, writing and reading the same three
 * keys. A param that is not a map, or lacks a key, reads back as 0 for the missing numbers.
 */
#pragma once

#include <QVariantMap>

// Opens AttendanceDailyOptActivity for one day: year, month (1 to 12) and day.
struct AttendanceDailyOptParam {
    static constexpr const char *Screen = "AttendanceDailyOptActivity";
    int year = 0;
    int month = 0;
    int day = 0;

    static AttendanceDailyOptParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("year")).toInt(), p.value(QStringLiteral("month")).toInt(),
                p.value(QStringLiteral("day")).toInt()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("year"), year},
                {QStringLiteral("month"), month},
                {QStringLiteral("day"), day}};
    }
};
