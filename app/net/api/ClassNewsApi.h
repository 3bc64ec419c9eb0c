#pragma once

#include "ApiCall.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Class notices, the pages of notices and articles, and class photo albums.

// One notice of a class.
struct Notice {
    int id = 0;
    QString title;
    qint64 dateline = 0;
    QString content; // may be absent

    static Notice fromJson(const QJsonObject &json);
};

// Where the platform's web page of a notice or an article is.
struct PageAddress {
    QString url;

    static PageAddress fromJson(const QJsonObject &json);
};

// One photo album of a class.
struct Album {
    int id = 0;
    QString title;
    QString cover; // address of the cover picture
    qint64 dateline = 0;
    QString intro; // may be absent

    static Album fromJson(const QJsonObject &json);
};

// The pictures of one album, in display order.
struct AlbumContent {
    QStringList images;

    static AlbumContent fromJson(const QJsonObject &json);
};

class ClassNewsApi {
public:
    static ApiCall<ApiList<Notice>> getNoticeList(int cid, int page, int rows);
    static ApiCall<PageAddress> getNoticeCon(int id);
    static ApiCall<PageAddress> getArticCon(int id);
    // pictures: the addresses of the uploaded pictures, in slot order; userline: the
    // author's realname.
    static ApiCall<ApiDone> addNoticeCon(int cid, const QString &title, const QString &content,
                                         const QStringList &pictures, const QString &userline);
    static ApiCall<ApiList<Album>> getAlbumList(int cid, int page, int rows);
    // cid: the class that owns the album.
    static ApiCall<AlbumContent> getAlbumCon(int id, int cid);
    static ApiCall<ApiDone> addAlbumCon(int cid, const QString &title, const QString &intro,
                                        const QStringList &pictures, const QString &userline);

    // The "image" field: the JSON text of the list of addresses, each encoded as a URI
    // component; "[]" for none.
    static QString imageField(const QStringList &addresses);
};
