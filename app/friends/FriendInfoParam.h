#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// Opens FriendInfoActivity with a contact record as the contacts page keeps it: a friend
// ("free") or a class contact ("class"). The whole record travels.
struct FriendInfoParam {
    static constexpr const char *Screen = "FriendInfoActivity";
    QJsonObject record;

    QString realname() const { return record.value(QStringLiteral("realname")).toString(); }
    QString username() const { return record.value(QStringLiteral("username")).toString(); }
    QString mobile() const { return record.value(QStringLiteral("mobile")).toVariant().toString(); }
    QString type() const { return record.value(QStringLiteral("type")).toString(); }
    int mid() const { return record.value(QStringLiteral("mid")).toVariant().toInt(); }
    bool isClassContact() const { return type() == QLatin1String("class"); }

    static FriendInfoParam fromParam(const QVariant &param) {
        return {QJsonObject::fromVariantMap(param.toMap())};
    }
    QVariantMap toParam() const { return record.toVariantMap(); }
};
