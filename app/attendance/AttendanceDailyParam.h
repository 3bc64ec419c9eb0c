#pragma once

#include <QVariantMap>

// Opens AttendanceDailyActivity: the title bar's text and the type (1; not used further).
struct AttendanceDailyParam {
    static constexpr const char *Screen = "AttendanceDailyActivity";
    QString title;
    int type = 1;

    static AttendanceDailyParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("type")).toInt()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("title"), title}, {QStringLiteral("type"), type}};
    }
};
