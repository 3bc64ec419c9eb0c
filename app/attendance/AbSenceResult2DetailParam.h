#pragma once

#include <QJsonObject>
#include <QVariantMap>

// Opens one child of a per-child result with the child's statistics record.
struct AbSenceResult2DetailParam {
    static constexpr const char *Screen = "AbSenceResult2DetailActivity";
    QJsonObject data;

    static AbSenceResult2DetailParam fromParam(const QVariant &param) {
        return {QJsonObject::fromVariantMap(param.toMap().value(QStringLiteral("data")).toMap())};
    }
    QVariantMap toParam() const { return {{QStringLiteral("data"), data.toVariantMap()}}; }
};
