/*
 * Carries one group's id, title and type between screens as a QVariantMap; toParam() writes the
 * same three keys that fromParam() reads, so a change to one needs the other.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// Opens GroupDetailActivity with one group of the group list.
struct GroupParam {
    static constexpr const char *Screen = "GroupDetailActivity";
    int id = 0;
    QString title;
    QString type; // "class" or "free"

    bool isClassGroup() const { return type == QLatin1String("class"); }

    // A missing key, or a param that holds no map, gives id 0 and empty strings.
    static GroupParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("id")).toInt(), p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("type")).toString()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("title"), title},
                {QStringLiteral("type"), type}};
    }
};
