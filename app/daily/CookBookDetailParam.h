/*
 * Packs the values into a variant map for opening the page and reads them back by the same keys,
 * so a key changed in one function must change in the other.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// Opens CookBookDetailActivity for one cookbook of the list.
struct CookBookDetailParam {
    static constexpr const char *Screen = "CookBookDetailActivity";
    QString title;
    qint64 stime = 0; // sent back with the id
    int id = 0;

    // A missing key gives an empty title or 0.
    static CookBookDetailParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("stime")).toLongLong(),
                p.value(QStringLiteral("id")).toInt()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("title"), title},
                {QStringLiteral("stime"), stime},
                {QStringLiteral("id"), id}};
    }
};
