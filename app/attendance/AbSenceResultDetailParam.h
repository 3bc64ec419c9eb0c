#pragma once

#include <QJsonArray>
#include <QVariantMap>

// Opens one day of a per-day result: the result's caption, that day's absent children, all
// records of the result (for stepping through the days) and the day.
struct AbSenceResultDetailParam {
    static constexpr const char *Screen = "AbSenceResultDetailActivity";
    QString sTitle;
    QJsonArray data;
    QJsonArray list;
    int year = 0;
    int month = 0;
    int day = 0;

    static AbSenceResultDetailParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("sTitle")).toString(),
                QJsonArray::fromVariantList(p.value(QStringLiteral("data")).toList()),
                QJsonArray::fromVariantList(p.value(QStringLiteral("list")).toList()),
                p.value(QStringLiteral("year")).toInt(),
                p.value(QStringLiteral("month")).toInt(),
                p.value(QStringLiteral("day")).toInt()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("sTitle"), sTitle},
                {QStringLiteral("data"), data.toVariantList()},
                {QStringLiteral("list"), list.toVariantList()},
                {QStringLiteral("year"), year},
                {QStringLiteral("month"), month},
                {QStringLiteral("day"), day}};
    }
};
