#pragma once

#include <QString>
#include <QVariantMap>

// Opens SelectFriendActivity: choosing friends to add to the group id (type 1), or to send
// an album to (type 2, with the album's id, its class, cover and title).
struct SelectFriendParam {
    static constexpr const char *Screen = "SelectFriendActivity";
    enum Type { AddToGroup = 1, ShareAlbum = 2 };

    int type = AddToGroup;
    int id = 0; // the group, or the album
    int cid = 0;
    QString cover;
    QString title;

    static SelectFriendParam addToGroup(int groupId) { return {AddToGroup, groupId, 0, {}, {}}; }
    static SelectFriendParam shareAlbum(int albumId, int cid, const QString &cover,
                                        const QString &title) {
        return {ShareAlbum, albumId, cid, cover, title};
    }

    static SelectFriendParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("type")).toInt(), p.value(QStringLiteral("id")).toInt(),
                p.value(QStringLiteral("cid")).toInt(), p.value(QStringLiteral("cover")).toString(),
                p.value(QStringLiteral("title")).toString()};
    }
    QVariantMap toParam() const {
        QVariantMap p{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}};
        if (type != AddToGroup) {
            p.insert(QStringLiteral("cid"), cid);
            p.insert(QStringLiteral("cover"), cover);
            p.insert(QStringLiteral("title"), title);
        }
        return p;
    }
};
