#pragma once

#include <QVariantMap>

// Opens the absence query form AbSenceActivity: the title bar's text and which statistics.
struct AbSenceParam {
    static constexpr const char *Screen = "AbSenceActivity";
    enum Type { PerDay = 1, PerChild = 2 };
    QString title;
    int type = PerDay;

    static AbSenceParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("type")).toInt()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("title"), title}, {QStringLiteral("type"), type}};
    }
};
