/*
 * Builds the calls for notices, articles and albums and maps their answers to records. The list
 * calls add page fields and parse with pageOf, while the single-item calls rely on ApiCall's
 * default parser, which runs fromJson on the data object. Both add calls pass their pictures
 * through imageField, which packs them into one text field.
 */
#include "ClassNewsApi.h"

#include "shell/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace JsonFields;

Notice Notice::fromJson(const QJsonObject &json) {
    return {integer(json, "id"), text(json, "title"), stamp(json, "dateline"),
            text(json, "content")};
}

PageAddress PageAddress::fromJson(const QJsonObject &json) {
    return {text(json, "url")};
}

Album Album::fromJson(const QJsonObject &json) {
    // Filled by position: title, cover and intro are all strings, so the order here must follow
    // Album's declaration.
    return {integer(json, "id"), text(json, "title"), text(json, "cover"), stamp(json, "dateline"),
            text(json, "intro")};
}

AlbumContent AlbumContent::fromJson(const QJsonObject &json) {
    return {texts(json, "image")};
}

// Packs the addresses in the order given: the single address "a/b c.jpg" becomes the text
// ["a%2Fb%20c.jpg"]. A percent sign is encoded too, so "%20" in an address turns into "%2520";
// callers pass addresses as they are, not encoded beforehand. The encoded bytes are plain ASCII,
// so reading them as Latin-1 loses nothing.
QString ClassNewsApi::imageField(const QStringList &addresses) {
    QJsonArray list;
    for (const QString &address : addresses)
        // Leaves alone what a URI component keeps: letters, digits and -_.!~*'()
        list.append(QString::fromLatin1(QUrl::toPercentEncoding(address, "!~*'()")));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

ApiCall<ApiList<Notice>> ClassNewsApi::getNoticeList(int cid, int page, int rows) {
    return {QStringLiteral("getNoticeList"),
            ApiCallBase::paged({{QStringLiteral("cid"), cid}}, page, rows),
            &ApiList<Notice>::pageOf};
}

// Notices and articles share PageAddress, since both answers are read for nothing but url.
ApiCall<PageAddress> ClassNewsApi::getNoticeCon(int id) {
    return {QStringLiteral("getNoticeCon"), {{QStringLiteral("id"), id}}};
}

ApiCall<PageAddress> ClassNewsApi::getArticCon(int id) {
    return {QStringLiteral("getArticCon"), {{QStringLiteral("id"), id}}};
}

ApiCall<ApiDone> ClassNewsApi::addNoticeCon(int cid, const QString &title, const QString &content,
                                            const QStringList &pictures, const QString &userline) {
    // With no pictures the image field is still sent, holding an empty JSON list.
    return {QStringLiteral("addNoticeCon"),
            {{QStringLiteral("cid"), cid},
             {QStringLiteral("title"), title},
             {QStringLiteral("content"), content},
             {QStringLiteral("image"), imageField(pictures)},
             {QStringLiteral("userline"), userline}}};
}

ApiCall<ApiList<Album>> ClassNewsApi::getAlbumList(int cid, int page, int rows) {
    return {QStringLiteral("getAlbumList"),
            ApiCallBase::paged({{QStringLiteral("cid"), cid}}, page, rows),
            &ApiList<Album>::pageOf};
}

ApiCall<AlbumContent> ClassNewsApi::getAlbumCon(int id, int cid) {
    return {QStringLiteral("getAlbumCon"),
            {{QStringLiteral("id"), id}, {QStringLiteral("cid"), cid}}};
}

ApiCall<ApiDone> ClassNewsApi::addAlbumCon(int cid, const QString &title, const QString &intro,
                                           const QStringList &pictures, const QString &userline) {
    // The album's text goes under intro, where a notice uses content; the picture field has the
    // same form in both.
    return {QStringLiteral("addAlbumCon"),
            {{QStringLiteral("cid"), cid},
             {QStringLiteral("title"), title},
             {QStringLiteral("intro"), intro},
             {QStringLiteral("image"), imageField(pictures)},
             {QStringLiteral("userline"), userline}}};
}
