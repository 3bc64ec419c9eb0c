#pragma once

#include <QString>
#include <QVariantMap>

// Opens ClassPhotoActivity, the album list, under a title.
struct ClassPhotoParam {
    static constexpr const char *Screen = "ClassPhotoActivity";
    QString title;

    static ClassPhotoParam fromParam(const QVariant &param) {
        return {param.toMap().value(QStringLiteral("title")).toString()};
    }
    QVariantMap toParam() const { return {{QStringLiteral("title"), title}}; }
};
