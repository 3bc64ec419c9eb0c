#include "ClassNewsActions.h"

#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "WebPages.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr int kMaxPictures = 9;
constexpr int kMaxTitle = 60;

// The "image" field: a JSON list of addresses, each percent-encoded on its own.
QStringList pictureList(ApiContext &ctx, const ApiRequest &req) {
    const QString text = req.text(QStringLiteral("image")).trimmed();
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        throw ApiError(QStringLiteral("图片列表格式不正确"));
    const QJsonArray list = doc.array();
    if (list.size() > kMaxPictures)
        throw ApiError(QStringLiteral("图片最多%1张").arg(kMaxPictures));
    QStringList out;
    for (const QJsonValue &v : list) {
        if (!v.isString())
            throw ApiError(QStringLiteral("图片列表格式不正确"));
        out << ctx.storedUrl(QUrl::fromPercentEncoding(v.toString().toUtf8()));
    }
    return out;
}

void requireClass(ApiContext &ctx, qint64 cid) {
    if (!ctx.db().selectOne(QStringLiteral("SELECT id FROM classes WHERE id = ?"), {cid}))
        throw ApiError(QStringLiteral("班级不存在"));
}

QString requireTitle(const ApiRequest &req, const QString &what) {
    const QString title = req.requireText(QStringLiteral("title"), what);
    if (title.size() > kMaxTitle)
        throw ApiError(QStringLiteral("%1不能超过%2个字").arg(what).arg(kMaxTitle));
    return title;
}

QJsonObject getNoticeList(ApiContext &ctx, const ApiRequest &req) {
    return ctx.page(QStringLiteral("id, title, dateline, content, userline"),
                    QStringLiteral("FROM notices WHERE cid = ?"),
                    QStringLiteral("ORDER BY dateline DESC, id DESC"),
                    {req.requireInt(QStringLiteral("cid"))}, req);
}

QJsonObject pageAddress(ApiContext &ctx, const QString &table, const QString &path,
                        const QString &missing, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    // The table name is one of two fixed names, never from the request.
    const auto row = ctx.db().selectOne(
        QStringLiteral("SELECT id, title FROM %1 WHERE id = ?").arg(table), {id});
    if (!row)
        throw ApiError(missing);
    return ApiReply::ok(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), row->value(QStringLiteral("title")).toString()},
        {QStringLiteral("url"), ctx.publicUrl(path)},
    });
}

QJsonObject getNoticeCon(ApiContext &ctx, const ApiRequest &req) {
    return pageAddress(ctx, QStringLiteral("notices"),
                       WebPages::noticePath(req.requireInt(QStringLiteral("id"))),
                       QStringLiteral("通知不存在或已被删除"), req);
}

QJsonObject getArticCon(ApiContext &ctx, const ApiRequest &req) {
    return pageAddress(ctx, QStringLiteral("articles"),
                       WebPages::articlePath(req.requireInt(QStringLiteral("id"))),
                       QStringLiteral("文章不存在或已被删除"), req);
}

QJsonObject addNoticeCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    const QString title = requireTitle(req, QStringLiteral("通知标题"));
    const QString content = req.requireText(QStringLiteral("content"), QStringLiteral("通知内容"));
    const QStringList pictures = pictureList(ctx, req);
    requireClass(ctx, cid);
    const qint64 now = ApiContext::now();
    const qint64 id = ctx.db().insert(
        QStringLiteral("INSERT INTO notices (cid, title, content, userline, dateline)"
                       " VALUES (?, ?, ?, ?, ?)"),
        {cid, title, content, req.text(QStringLiteral("userline")).trimmed(), now});
    for (int i = 0; i < pictures.size(); ++i)
        ctx.db().execute(QStringLiteral("INSERT INTO notice_images (notice_id, position, url)"
                                        " VALUES (?, ?, ?)"),
                         {id, i, pictures[i]});
    // A new notice is also pushed to the class's message page.
    ctx.db().execute(QStringLiteral("INSERT INTO push_items (sid, cid, type, ref_id, title,"
                                    " dateline) SELECT sid, id, 'notice', ?, ?, ? FROM classes"
                                    " WHERE id = ?"),
                     {id, title, now, cid});
    return ApiReply::ok(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("发布成功"));
}

QJsonObject getAlbumList(ApiContext &ctx, const ApiRequest &req) {
    return ctx.page(
        QStringLiteral("a.id, a.title, a.intro, a.dateline, a.userline, (SELECT url FROM"
                       " album_images i WHERE i.album_id = a.id ORDER BY position LIMIT 1) AS"
                       " cover, (SELECT COUNT(*) FROM album_images i WHERE i.album_id = a.id)"
                       " AS count"),
        QStringLiteral("FROM albums a WHERE a.cid = ?"),
        QStringLiteral("ORDER BY a.dateline DESC, a.id DESC"),
        {req.requireInt(QStringLiteral("cid"))}, req, [&ctx](QJsonObject &album) {
            album.insert(QStringLiteral("cover"),
                         ctx.publicUrl(album.value(QStringLiteral("cover")).toString()));
        });
}

QJsonObject getAlbumCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    const qint64 cid = req.intOr(QStringLiteral("cid"), 0);
    const auto album = ctx.db().selectOne(
        QStringLiteral("SELECT id, cid, title, intro FROM albums WHERE id = ?"), {id});
    // The class is the one the album was shared from or opened in; it must own the album.
    if (!album || (cid != 0 && album->value(QStringLiteral("cid")).toLongLong() != cid))
        throw ApiError(QStringLiteral("相册不存在或已被删除"));
    QJsonArray images;
    const auto rows = ctx.db().select(
        QStringLiteral("SELECT url FROM album_images WHERE album_id = ? ORDER BY position"), {id});
    for (const auto &r : rows)
        images.append(ctx.publicUrl(r.value(QStringLiteral("url")).toString()));
    QJsonObject data = ApiContext::toJson(*album);
    data.insert(QStringLiteral("image"), images);
    return ApiReply::ok(data);
}

QJsonObject addAlbumCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    const QString title = requireTitle(req, QStringLiteral("相册标题"));
    const QStringList pictures = pictureList(ctx, req);
    requireClass(ctx, cid);
    const qint64 id =
        ctx.db().insert(QStringLiteral("INSERT INTO albums (cid, title, intro, userline, dateline)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {cid, title, req.text(QStringLiteral("intro")).trimmed(),
                         req.text(QStringLiteral("userline")).trimmed(), ApiContext::now()});
    for (int i = 0; i < pictures.size(); ++i)
        ctx.db().execute(QStringLiteral("INSERT INTO album_images (album_id, position, url)"
                                        " VALUES (?, ?, ?)"),
                         {id, i, pictures[i]});
    return ApiReply::ok(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("相册创建成功"));
}

} // namespace

void ClassNewsActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"getNoticeList", getNoticeList},
        {"getNoticeCon", getNoticeCon},
        {"getArticCon", getArticCon},
        {"addNoticeCon", addNoticeCon},
        {"getAlbumList", getAlbumList},
        {"getAlbumCon", getAlbumCon},
        {"addAlbumCon", addAlbumCon},
    });
}
