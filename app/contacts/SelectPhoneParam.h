#pragma once

#include <QVariantMap>

// Opens the child picker SelectPhoneActivity: Several (type 1) ticks children and hands them
// to the daily attendance screen; One (type 2) opens the leave form for the child tapped.
struct SelectPhoneParam {
    static constexpr const char *Screen = "SelectPhoneActivity";
    enum Type { Several = 1, One = 2 };
    int type = Several;

    static SelectPhoneParam fromParam(const QVariant &param) {
        return {param.toMap().value(QStringLiteral("type")).toInt()};
    }
    QVariantMap toParam() const { return {{QStringLiteral("type"), type}}; }
};
