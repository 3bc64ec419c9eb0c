/*
 * Packs the picture list and the starting index into a string-keyed map and back. The viewer
 * counts the pictures from arr, not from total, and a missing key reads as 0 or an empty list.
 */
#pragma once

#include <QStringList>
#include <QVariantMap>

// Opens ClassPhotoLookActivity on the picture cur (from 0) of an album's list arr.
struct ClassPhotoLookParam {
    static constexpr const char *Screen = "ClassPhotoLookActivity";
    int total = 0;
    int cur = 0;
    QStringList arr;

    static ClassPhotoLookParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("total")).toInt(), p.value(QStringLiteral("cur")).toInt(),
                p.value(QStringLiteral("arr")).toStringList()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("total"), total},
                {QStringLiteral("cur"), cur},
                {QStringLiteral("arr"), arr}};
    }
};
