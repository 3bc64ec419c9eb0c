/*
 * Answers the requests about class notices, pushed articles and photo albums. registerAll() gives
 * the dispatcher the request names with their functions. A request for class or article data is
 * checked against the caller's class or school, then served from the database through ApiContext,
 * and a refusal is thrown as ApiError. Pictures travel apart from the text: uploadImage() stores
 * one and returns its address, and a later addNoticeCon or addAlbumCon sends such addresses in its
 * image field, where pictureList() reads them.
 */
#include "ClassNewsActions.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "PictureStore.h"
#include "WebPages.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

using Access = ApiDispatcher::Access;

// Notices and albums share this limit, as both read their pictures through pictureList().
constexpr int kMaxPictures = 9;
constexpr int kMaxTitle = 60;
constexpr int kMaxContent = 20000;
constexpr int kMaxIntro = 2000;
// Nine percent-encoded addresses of our own or of other sites.
constexpr int kMaxPictureList = kMaxPictures * 1024;

// The "image" field: a JSON list of addresses, each percent-encoded on its own.
QStringList pictureList(ApiContext &ctx, const ApiRequest &req) {
    // The limit for the whole text is 9 * 1024 = 9216.
    const QString text = req.text(QStringLiteral("image"), kMaxPictureList).trimmed();
    // A blank field means no pictures and is not an error.
    if (text.isEmpty())
        return {};
    // Text that does not parse gives a null document, so the array test below refuses broken JSON
    // as well as an object.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        throw ApiError(QStringLiteral("图片列表格式不正确"));
    const QJsonArray list = doc.array();
    // Counted before any entry is converted: nine addresses pass, a tenth refuses the whole
    // request.
    if (list.size() > kMaxPictures)
        throw ApiError(QStringLiteral("图片最多%1张").arg(kMaxPictures));
    QStringList out;
    for (const QJsonValue &v : list) {
        if (!v.isString())
            throw ApiError(QStringLiteral("图片列表格式不正确"));
        // Decoded only after the JSON is split, so an encoded quote or comma cannot break the
        // list: "%2Fa%20b.png" becomes "/a b.png". What goes into the tables is the form
        // storedUrl() returns; publicUrl() makes the address for replies.
        out << ctx.storedUrl(QUrl::fromPercentEncoding(v.toString().toUtf8()));
    }
    return out;
}

QString requireTitle(const ApiRequest &req, const QString &what) {
    return req.requireText(QStringLiteral("title"), what, kMaxTitle);
}

// The id as second sort key gives notices of the same dateline a fixed order, so that they do not
// change places between pages.
QJsonObject getNoticeList(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    return ctx.page(QStringLiteral("id, title, dateline, content, userline"),
                    QStringLiteral("FROM notices WHERE cid = ?"),
                    QStringLiteral("ORDER BY dateline DESC, id DESC"), {cid}, req);
}

// The row must hold id and title. The reply carries the address of a page to open, not the text
// itself.
QJsonObject pageAddress(const Database::Row &row, const QString &path, ApiContext &ctx) {
    return ApiReply::ok(QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("title"), row.value(QStringLiteral("title")).toString()},
        {QStringLiteral("url"), ctx.publicUrl(path)},
    });
}

QJsonObject getNoticeCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    const auto row =
        ctx.db().selectOne(QStringLiteral("SELECT id, cid, title FROM notices WHERE id = ?"), {id});
    if (!row)
        throw ApiError(QStringLiteral("通知不存在或已被删除"));
    // The class is read from the notice's own row, so the request cannot name a different one to
    // pass the check.
    AccessRules::requireClass(req, row->value(QStringLiteral("cid")).toLongLong());
    return pageAddress(*row, WebPages::noticePath(id), ctx);
}

QJsonObject getArticCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    const auto row =
        ctx.db().selectOne(QStringLiteral("SELECT id, title FROM articles WHERE id = ?"), {id});
    if (!row)
        throw ApiError(QStringLiteral("文章不存在或已被删除"));
    // Articles reach the schools they were pushed to.
    bool pushedToMe = false;
    // An article may have been pushed to several schools, and one that the caller belongs to is
    // enough. An article that was never pushed gives no rows and is refused.
    for (const auto &push : ctx.db().select(
             QStringLiteral("SELECT sid FROM push_items WHERE type = 'artic' AND ref_id = ?"),
             {id}))
        pushedToMe |= req.caller().inSchool(push.value(QStringLiteral("sid")).toLongLong());
    if (!pushedToMe)
        throw ApiError(AccessRules::kNotYourSchool);
    return pageAddress(*row, WebPages::articlePath(id), ctx);
}

// Everything is read and checked before the first insert, so a refused field leaves no rows
// behind. The push item takes its school from the class's row and keeps the notice's id in ref_id,
// which getPushList later sends as pid. If the class has no row, the SELECT finds nothing and no
// item is added.
QJsonObject addNoticeCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    const QString title = requireTitle(req, QStringLiteral("通知标题"));
    const QString content =
        req.requireText(QStringLiteral("content"), QStringLiteral("通知内容"), kMaxContent);
    const QStringList pictures = pictureList(ctx, req);
    const qint64 now = ApiContext::now();
    // Signed by whoever posts it, whatever the form says.
    const qint64 id = ctx.db().insert(
        QStringLiteral("INSERT INTO notices (cid, title, content, userline, dateline)"
                       " VALUES (?, ?, ?, ?, ?)"),
        {cid, title, content, req.caller().realname, now});
    // The position, counted from 0, keeps the pictures in the order they were sent.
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
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    // The cover is the picture with the lowest position, found by a subquery for each album; count
    // is the number of its pictures.
    return ctx.page(
        QStringLiteral("a.id, a.title, a.intro, a.dateline, a.userline, (SELECT url FROM"
                       " album_images i WHERE i.album_id = a.id ORDER BY position LIMIT 1) AS"
                       " cover, (SELECT COUNT(*) FROM album_images i WHERE i.album_id = a.id)"
                       " AS count"),
        QStringLiteral("FROM albums a WHERE a.cid = ?"),
        QStringLiteral("ORDER BY a.dateline DESC, a.id DESC"), {cid}, req,
        [&ctx](QJsonObject &album) {
            // Replaces the stored address with the public one in each row. An album without
            // pictures has a NULL cover, which reaches publicUrl() as an empty string.
            album.insert(QStringLiteral("cover"),
                         ctx.publicUrl(album.value(QStringLiteral("cover")).toString()));
        });
}

// Albums are shared in chat with friends, who may be in other classes: a friend of someone in
// the album's class may open it.
bool friendOfClass(ApiContext &ctx, qint64 mid, qint64 cid) {
    // Reads friendships from the caller's side: mid is the caller, fid the friend. A friend with
    // rid 1 counts by the class in their own row, any other by a mobile number listed on one of
    // the class's pupils. The test for an empty number keeps a friend without one from matching a
    // pupil's unfilled number field.
    return ctx.db()
               .scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM friendships f JOIN members m ON m.id = f.fid"
                           " WHERE f.mid = ? AND ((m.rid = 1 AND m.cid = ?) OR (m.rid <> 1 AND"
                           " EXISTS (SELECT 1 FROM pupils p WHERE p.cid = ? AND m.mobile <> ''"
                           " AND m.mobile IN (p.mobile1, p.mobile2, p.mobile3))))"),
                       {mid, cid, cid})
               .toInt() > 0;
}

QJsonObject getAlbumCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    // 0 stands for a class that was not given; then only the access check below decides.
    const qint64 cid = req.intOr(QStringLiteral("cid"), 0);
    const auto album = ctx.db().selectOne(
        QStringLiteral("SELECT id, cid, title, intro FROM albums WHERE id = ?"), {id});
    // The class is the one the album was shared from or opened in; it must own the album.
    if (!album || (cid != 0 && album->value(QStringLiteral("cid")).toLongLong() != cid))
        throw ApiError(QStringLiteral("相册不存在或已被删除"));
    // Access goes by the class that owns the album, not by the cid of the request. The friendship
    // query runs only when the caller is not in that class.
    const qint64 owner = album->value(QStringLiteral("cid")).toLongLong();
    if (!req.caller().inClass(owner) && !friendOfClass(ctx, req.caller().mid, owner))
        throw ApiError(AccessRules::kNotYourClass);
    QJsonArray images;
    const auto rows = ctx.db().select(
        QStringLiteral("SELECT url FROM album_images WHERE album_id = ? ORDER BY position"), {id});
    for (const auto &r : rows)
        images.append(ctx.publicUrl(r.value(QStringLiteral("url")).toString()));
    // Starts from the selected columns (id, cid, title, intro) and adds the addresses in position
    // order.
    QJsonObject data = ApiContext::toJson(*album);
    data.insert(QStringLiteral("image"), images);
    return ApiReply::ok(data);
}

QJsonObject addAlbumCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    const QString title = requireTitle(req, QStringLiteral("相册标题"));
    // The introduction may be left empty, unlike the title.
    const QString intro =
        req.text(QStringLiteral("intro"), kMaxIntro, QStringLiteral("相册介绍")).trimmed();
    const QStringList pictures = pictureList(ctx, req);
    // Unlike a new notice, an album adds no push item.
    const qint64 id =
        ctx.db().insert(QStringLiteral("INSERT INTO albums (cid, title, intro, userline, dateline)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {cid, title, intro, req.caller().realname, ApiContext::now()});
    // The first picture gets position 0 and so becomes the cover in getAlbumList.
    for (int i = 0; i < pictures.size(); ++i)
        ctx.db().execute(QStringLiteral("INSERT INTO album_images (album_id, position, url)"
                                        " VALUES (?, ?, ?)"),
                         {id, i, pictures[i]});
    return ApiReply::ok(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("相册创建成功"));
}

// The picture is the request's whole body; its address goes into notices, albums and chat.
QJsonObject uploadImage(ApiContext &ctx, const ApiRequest &req) {
    const QString stored = ctx.pictures().store(req.body());
    // Nothing here ties the picture to a notice or album; that happens when its address comes back
    // in an image field.
    return ApiReply::ok(ctx.publicUrl(stored), QStringLiteral("上传成功"));
}

} // namespace

// The two functions that add something ask for Access::Teacher; the other entries take the default
// access. Being a teacher is not enough to post: both functions still check the class.
void ClassNewsActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"getNoticeList", getNoticeList},
        {"getNoticeCon", getNoticeCon},
        {"getArticCon", getArticCon},
        {"addNoticeCon", addNoticeCon, Access::Teacher},
        {"getAlbumList", getAlbumList},
        {"getAlbumCon", getAlbumCon},
        {"addAlbumCon", addAlbumCon, Access::Teacher},
        {"uploadImage", uploadImage},
    });
}
