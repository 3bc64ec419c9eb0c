#pragma once

#include <QVariantMap>

// Opens the leave request form OnlineAskForLeaveActivity for one child, by the child's id.
struct OnlineAskForLeaveParam {
    static constexpr const char *Screen = "OnlineAskForLeaveActivity";
    int id = 0;

    static OnlineAskForLeaveParam fromParam(const QVariant &param) {
        return {param.toMap().value(QStringLiteral("id")).toInt()};
    }
    QVariantMap toParam() const { return {{QStringLiteral("id"), id}}; }
};
