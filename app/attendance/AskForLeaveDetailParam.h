#pragma once

#include <QJsonObject>
#include <QVariantMap>

// Opens AskForLeaveDetailActivity with a leave request record as the leave list has it.
struct AskForLeaveDetailParam {
    static constexpr const char *Screen = "AskForLeaveDetailActivity";
    QJsonObject data;

    static AskForLeaveDetailParam fromParam(const QVariant &param) {
        return {QJsonObject::fromVariantMap(param.toMap().value(QStringLiteral("data")).toMap())};
    }
    QVariantMap toParam() const { return {{QStringLiteral("data"), data.toVariantMap()}}; }
};
