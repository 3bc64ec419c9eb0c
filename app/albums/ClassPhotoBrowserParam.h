/*
 * Carries an album's identity and origin between screens as a string-keyed QVariantMap that
 * toParam writes and fromParam reads back. The keys in both methods have to match, because a
 * missing key raises no error and simply reads as 0 or an empty string.
 */
#pragma once

#include "AlbumShare.h"

#include <QString>
#include <QVariantMap>

// Opens ClassPhotoBrowserActivity: an album of the class's list (type 1), or one shared in a
// chat (type 2, with the class that owns it).
struct ClassPhotoBrowserParam {
    static constexpr const char *Screen = "ClassPhotoBrowserActivity";
    enum Type { FromList = 1, FromShare = 2 };

    int id = 0;
    QString title;
    QString cover;
    int type = FromList;
    int cid = 0; // type 2

    static ClassPhotoBrowserParam fromShare(const AlbumShare &share) {
        return {share.id, share.title, share.cover, FromShare, share.cid};
    }

    static ClassPhotoBrowserParam fromParam(const QVariant &param) {
        // A map without "type" gives type 0, which is neither FromList nor FromShare: all five
        // values are passed explicitly, so the member's default does not apply.
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("id")).toInt(), p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("cover")).toString(),
                p.value(QStringLiteral("type")).toInt(), p.value(QStringLiteral("cid")).toInt()};
    }
    QVariantMap toParam() const {
        QVariantMap p{{QStringLiteral("id"), id},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("cover"), cover},
                      {QStringLiteral("type"), type}};
        if (type == FromShare)
            p.insert(QStringLiteral("cid"), cid);
        return p;
    }
};
