#pragma once

#include <QJsonArray>
#include <QVariantMap>

// Opens a result of the absence query, per day (AbSenceResultActivity) or per child
// (AbSenceResult2Activity, which takes the same): the statistics records and the class text.
struct AbSenceResultParam {
    static constexpr const char *Screen = "AbSenceResultActivity";
    QJsonArray data;
    QString className;

    static AbSenceResultParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {QJsonArray::fromVariantList(p.value(QStringLiteral("data")).toList()),
                p.value(QStringLiteral("className")).toString()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("data"), data.toVariantList()},
                {QStringLiteral("className"), className}};
    }
};
