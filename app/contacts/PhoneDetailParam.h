#pragma once

#include <QVariantMap>

// Opens PhoneDetailActivity for one class member, by the member's id.
struct PhoneDetailParam {
    static constexpr const char *Screen = "PhoneDetailActivity";
    int id = 0;

    static PhoneDetailParam fromParam(const QVariant &param) {
        return {param.toMap().value(QStringLiteral("id")).toInt()};
    }
    QVariantMap toParam() const { return {{QStringLiteral("id"), id}}; }
};
