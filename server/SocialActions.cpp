/*
 * Handles the social actions of the API: class and free group chats, friend requests, friendships
 * and the contact list. A handler takes the request, finds the calling member, checks what that
 * member may do, and then reads or writes the tables; a refusal is thrown as ApiError with the
 * text for the user. Class groups take their people from the class, free groups from
 * group_members. A friendship takes three calls in order: addIsfdCon files a request, setIsfdCon
 * accepts it, and addFirendsCon writes the friendship rows.
 */
#include "SocialActions.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "ClassPeople.h"

namespace {

// These numbers are stored in friend_requests.state and also compared with the state the client
// sends to setIsfdCon. Changing one would alter the meaning of rows already stored and of clients'
// answers. A request starts as pending and leaves that state once.
constexpr qint64 kPending = 0, kAccepted = 1, kRefused = 2;
constexpr int kMaxGroupTitle = 30;
constexpr int kMaxMessage = 100;
// Member ids or mobile numbers, each followed by ",": enough for a few classes at once.
constexpr int kMaxMemberList = 4000;

// Throws when there is no such row, so callers read the result without testing it. It finds groups
// of both types and checks no membership; that is left to the caller.
Database::Row group(ApiContext &ctx, qint64 id) {
    const auto row =
        ctx.db().selectOne(QStringLiteral("SELECT * FROM chat_groups WHERE id = ?"), {id});
    if (!row)
        throw ApiError(QStringLiteral("群不存在或已解散"));
    return *row;
}

// Looks at group_members alone, which does not decide who belongs to a class group. Callers settle
// the group's type before they ask.
bool inFreeGroup(ApiContext &ctx, qint64 groupId, qint64 mid) {
    return ctx.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM group_members WHERE group_id = ? AND"
                                      " mid = ?"),
                       {groupId, mid})
               .toInt() > 0;
}

// Reads one direction only. That is enough because addFirendsCon writes a row for each side and
// delFirendsCon removes both.
bool areFriends(ApiContext &ctx, qint64 mid, qint64 fid) {
    return ctx.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM friendships WHERE mid = ? AND fid = ?"),
                       {mid, fid})
               .toInt() > 0;
}

QJsonObject getClubList1(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row m = ctx.member(AccessRules::self(req));
    QJsonArray classGroups;
    // One query for each class, so the groups follow the order of classesOf and, within a class,
    // their ids.
    for (const qint64 cid : ctx.classesOf(m)) {
        const auto rows = ctx.db().select(
            QStringLiteral("SELECT id, title, cid FROM chat_groups WHERE type = 'class' AND"
                           " cid = ? ORDER BY id"),
            {cid});
        for (const auto &r : rows)
            classGroups.append(ApiContext::toJson(r));
    }
    QJsonArray freeGroups;
    const auto rows = ctx.db().select(
        QStringLiteral("SELECT g.id, g.title, g.owner FROM chat_groups g JOIN group_members gm ON"
                       " gm.group_id = g.id WHERE g.type = 'free' AND gm.mid = ? ORDER BY g.id"),
        {m.value(QStringLiteral("id"))});
    for (const auto &r : rows)
        freeGroups.append(ApiContext::toJson(r));
    return ApiReply::ok(
        QJsonObject{{QStringLiteral("class"), classGroups}, {QStringLiteral("free"), freeGroups}});
}

// The stored type, not the one in the request, chooses both the access check and the source of the
// people. The check comes before any of them are read.
QJsonObject getClubCon1(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row g = group(ctx, req.requireInt(QStringLiteral("id")));
    const QString type = g.value(QStringLiteral("type")).toString();
    // The type is optional. When sent, it must match the stored one, and a mismatch gets the same
    // message as a group that does not exist.
    if (req.has(QStringLiteral("type")) && req.text(QStringLiteral("type")) != type)
        throw ApiError(QStringLiteral("群不存在或已解散"));
    // A class group is its class's people; a free group its members.
    if (type == QLatin1String("class"))
        AccessRules::requireClass(req, g.value(QStringLiteral("cid")).toLongLong());
    else if (!inFreeGroup(ctx, g.value(QStringLiteral("id")).toLongLong(), req.caller().mid))
        throw ApiError(QStringLiteral("您不在该群中"));
    QJsonArray data;
    // The two kinds of group answer with different fields: class people carry realname and mobile,
    // while free group members also carry mid and username.
    if (type == QLatin1String("class")) {
        for (const auto &m :
             ClassPeople::members(ctx.db(), g.value(QStringLiteral("cid")).toLongLong()))
            data.append(QJsonObject{
                {QStringLiteral("realname"), m.value(QStringLiteral("realname")).toString()},
                {QStringLiteral("mobile"), m.value(QStringLiteral("mobile")).toString()}});
    } else {
        // Members come in the order they joined; rowid settles the order of those with the same
        // dateline.
        const auto rows = ctx.db().select(
            QStringLiteral("SELECT m.id AS mid, m.username, m.realname, m.mobile FROM"
                           " group_members gm JOIN members m ON m.id = gm.mid WHERE"
                           " gm.group_id = ? ORDER BY gm.dateline, gm.rowid"),
            {g.value(QStringLiteral("id"))});
        for (const auto &r : rows)
            data.append(ApiContext::toJson(r));
    }
    return ApiReply::ok(data);
}

// Creates a free group with the caller as owner and first member. The group row goes in first
// because the membership row needs its id.
QJsonObject addClubCon(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row m = ctx.member(AccessRules::self(req));
    const QString title =
        req.requireText(QStringLiteral("title"), QStringLiteral("群名称"), kMaxGroupTitle);
    const qint64 now = ApiContext::now();
    const qint64 id =
        ctx.db().insert(QStringLiteral("INSERT INTO chat_groups (type, cid, title, owner, dateline)"
                                       " VALUES ('free', 0, ?, ?, ?)"),
                        {title, m.value(QStringLiteral("id")), now});
    // Being the owner does not count as membership. Without this row the creator would fail
    // inFreeGroup, and the group would be absent from getClubList1.
    ctx.db().execute(
        QStringLiteral("INSERT INTO group_members (group_id, mid, dateline) VALUES (?, ?, ?)"),
        {id, m.value(QStringLiteral("id")), now});
    return ApiReply::ok(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}},
                        QStringLiteral("创建成功"));
}

// Takes the caller out of a free group. The owner leaves like anyone else, and the group's owner
// column keeps its value.
QJsonObject exitClubCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = AccessRules::self(req);
    const Database::Row g = group(ctx, req.requireInt(QStringLiteral("id")));
    const qint64 id = g.value(QStringLiteral("id")).toLongLong();
    // The people of a class group are read from the class, so deleting a group_members row would
    // take nobody out of it.
    if (g.value(QStringLiteral("type")).toString() != QLatin1String("free"))
        throw ApiError(QStringLiteral("班级群不能退出"));
    if (!inFreeGroup(ctx, id, mid))
        throw ApiError(QStringLiteral("您不在该群中"));
    // The row goes before the count is taken: a group of two then counts 1 and stays, a group of
    // one counts 0 and is deleted.
    ctx.db().execute(QStringLiteral("DELETE FROM group_members WHERE group_id = ? AND mid = ?"),
                     {id, mid});
    // The last one out closes the group.
    if (ctx.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM group_members WHERE group_id = ?"), {id})
            .toInt() == 0)
        ctx.db().execute(QStringLiteral("DELETE FROM chat_groups WHERE id = ?"), {id});
    return ApiReply::ok(QJsonValue(), QStringLiteral("已退出该群"));
}

// Adds people to a free group by member id, by mobile number or by both at once. Being in the
// group is enough to add others; the owner is not asked for.
QJsonObject setClubCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = AccessRules::self(req);
    const Database::Row g = group(ctx, req.requireInt(QStringLiteral("id")));
    const qint64 id = g.value(QStringLiteral("id")).toLongLong();
    if (g.value(QStringLiteral("type")).toString() != QLatin1String("free"))
        throw ApiError(QStringLiteral("班级群不能添加成员"));
    if (!inFreeGroup(ctx, id, mid))
        throw ApiError(QStringLiteral("您不在该群中，不能添加成员"));

    // Both lists are gathered in full before the first insert, so a malformed fid ends the call
    // with nobody added.
    QList<qint64> add;
    // Empty parts are skipped and spaces trimmed: "12, 15,," gives 12 and 15, while "12,x" refuses
    // the whole request.
    for (const QString &part : req.text(QStringLiteral("fid"), kMaxMemberList)
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 fid = part.trimmed().toLongLong(&ok);
        if (!ok)
            throw ApiError(QStringLiteral("参数fid不正确"));
        ctx.member(fid);
        add << fid;
    }
    // Class contacts come by their numbers; numbers without an account are passed over.
    for (const QString &mobile : req.text(QStringLiteral("mobile"), kMaxMemberList)
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const auto m = ctx.memberByMobile(mobile))
            add << m->value(QStringLiteral("id")).toLongLong();
    }
    // A member already in the group, or listed twice, meets the conflict clause and adds 0 to the
    // count. With 12 already in the group, fid "12,15" and the mobile number of 15 give the list
    // 12, 15, 15 and added = 1.
    int added = 0;
    for (const qint64 fid : add)
        added +=
            ctx.db().execute(QStringLiteral("INSERT INTO group_members (group_id, mid,"
                                            " dateline) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                             {id, fid, ApiContext::now()});
    return ApiReply::ok(QJsonObject{{QStringLiteral("added"), added}},
                        QStringLiteral("已添加%1位成员").arg(added));
}

// Returns the caller's requests in every state, newest first, with the id deciding between equal
// times. Each list adds the name of the other side: f_real is the one asked, m_real the one who
// asked.
QJsonObject getIsfdCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = AccessRules::self(req);
    // Binds the caller's id and nothing else, so a query passed here must have exactly one
    // placeholder.
    const auto list = [&](const QString &sql) {
        QJsonArray out;
        for (const auto &r : ctx.db().select(sql, {mid}))
            out.append(ApiContext::toJson(r));
        return out;
    };
    const QJsonArray sent = list(QStringLiteral(
        "SELECT r.id, r.mid, r.fid, r.state, r.message, r.dateline, m.realname AS f_real FROM"
        " friend_requests r JOIN members m ON m.id = r.fid WHERE r.mid = ? ORDER BY r.dateline"
        " DESC, r.id DESC"));
    const QJsonArray received = list(QStringLiteral(
        "SELECT r.id, r.mid, r.fid, r.state, r.message, r.dateline, m.realname AS m_real FROM"
        " friend_requests r JOIN members m ON m.id = r.mid WHERE r.fid = ? ORDER BY r.dateline"
        " DESC, r.id DESC"));
    return ApiReply::ok(
        QJsonObject{{QStringLiteral("m_info"), sent}, {QStringLiteral("f_info"), received}});
}

// Files a pending request from the caller to fid. It creates no friendship; the other side has to
// accept first.
QJsonObject addIsfdCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = AccessRules::self(req);
    const qint64 fid = req.requireInt(QStringLiteral("fid"));
    ctx.member(fid);
    const QString message =
        req.text(QStringLiteral("message"), kMaxMessage, QStringLiteral("验证信息")).trimmed();
    if (mid == fid)
        throw ApiError(QStringLiteral("不能添加自己为好友"));
    if (areFriends(ctx, mid, fid))
        throw ApiError(QStringLiteral("你们已经是好友了"));
    // A pending request in either direction blocks a new one: while 7 waits for an answer from 9,
    // neither 7 nor 9 can ask the other again. Answered requests do not count, so a refused member
    // may ask once more.
    if (ctx.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM friend_requests WHERE state = ? AND"
                                   " ((mid = ? AND fid = ?) OR (mid = ? AND fid = ?))"),
                    {kPending, mid, fid, fid, mid})
            .toInt() > 0)
        throw ApiError(QStringLiteral("已有等待验证的好友申请"));
    ctx.db().insert(QStringLiteral("INSERT INTO friend_requests (mid, fid, message, state,"
                                   " dateline) VALUES (?, ?, ?, ?, ?)"),
                    {mid, fid, message, kPending, ApiContext::now()});
    return ApiReply::ok(QJsonValue(), QStringLiteral("好友申请已发送"));
}

QJsonObject setIsfdCon(ApiContext &ctx, const ApiRequest &req) {
    // mid asked, fid answers: only the one asked decides.
    const qint64 mid = req.requireInt(QStringLiteral("mid"));
    // Here the caller is the fid of the request, unlike in addIsfdCon, where the caller is its
    // mid.
    const qint64 fid = AccessRules::self(req, QStringLiteral("fid"));
    const qint64 state = req.requireInt(QStringLiteral("state"));
    if (state != kAccepted && state != kRefused)
        throw ApiError(QStringLiteral("参数state不正确"));
    // The pending state is tested in the UPDATE itself, so a request is decided once: a second
    // answer matches no row, changed is 0 and the first decision stands. Accepting only marks the
    // request; the friendship rows come from addFirendsCon.
    const int changed = ctx.db().execute(
        QStringLiteral("UPDATE friend_requests SET state = ? WHERE mid = ? AND fid = ? AND"
                       " state = ?"),
        {state, mid, fid, kPending});
    if (changed == 0)
        throw ApiError(QStringLiteral("没有等待验证的好友申请"));
    return ApiReply::ok(QJsonValue(), state == kAccepted ? QStringLiteral("已通过验证")
                                                         : QStringLiteral("已拒绝"));
}

// Turns an accepted request into a friendship. Either of the two may call it, and mid and fid may
// come in either order.
QJsonObject addFirendsCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = req.requireInt(QStringLiteral("mid"));
    const qint64 fid = req.requireInt(QStringLiteral("fid"));
    if (req.caller().mid != mid && req.caller().mid != fid)
        throw ApiError(AccessRules::kNotYours);
    // Friends only by an accepted request, whoever asked.
    if (ctx.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM friend_requests WHERE state = ? AND"
                                   " ((mid = ? AND fid = ?) OR (mid = ? AND fid = ?))"),
                    {kAccepted, mid, fid, fid, mid})
            .toInt() == 0)
        throw ApiError(QStringLiteral("对方还没有通过好友验证"));
    const qint64 now = ApiContext::now();
    // One row for each direction, (7, 9) and (9, 7), because the friend list and areFriends search
    // by mid alone. If the other side calls this too, the existing rows and their dateline stay
    // and the answer is still a success.
    ctx.db().execute(QStringLiteral("INSERT INTO friendships (mid, fid, dateline)"
                                    " VALUES (?, ?, ?), (?, ?, ?) ON CONFLICT DO NOTHING"),
                     {mid, fid, now, fid, mid, now});
    return ApiReply::ok(QJsonValue(), QStringLiteral("添加好友成功"));
}

// Ends the friendship for both sides at once. Deleting only the caller's row would leave the
// caller in the other member's list.
QJsonObject delFirendsCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 mid = AccessRules::self(req);
    const qint64 fid = req.requireInt(QStringLiteral("fid"));
    if (!areFriends(ctx, mid, fid))
        throw ApiError(QStringLiteral("对方不是您的好友"));
    ctx.db().execute(QStringLiteral("DELETE FROM friendships WHERE (mid = ? AND fid = ?) OR"
                                    " (mid = ? AND fid = ?)"),
                     {mid, fid, fid, mid});
    return ApiReply::ok(QJsonValue(), QStringLiteral("已删除好友"));
}

// Class contacts: the teachers by name, and every pupil as "the pupil's parents" with the
// parents' numbers and the account of the first parent who has one.
QJsonArray classContacts(ApiContext &ctx, const Database::Row &me) {
    QJsonArray out;
    const qint64 myId = me.value(QStringLiteral("id")).toLongLong();
    // Contacts are grouped by class, teachers before pupils. Nothing is merged across classes; the
    // cid in each entry tells them apart.
    for (const qint64 cid : ctx.classesOf(me)) {
        const auto teachers = ctx.db().select(
            QStringLiteral("SELECT id, username, realname, mobile FROM members WHERE rid = 1 AND"
                           " cid = ? ORDER BY id"),
            {cid});
        for (const auto &t : teachers) {
            if (t.value(QStringLiteral("id")).toLongLong() == myId)
                continue;
            const QString mobile = t.value(QStringLiteral("mobile")).toString();
            // Teachers get the same mobile1 to mobile3 keys as pupils, with their one number in
            // the first and empty text in the others, so a reader can treat both alike. The
            // isteach value separates them.
            out.append(QJsonObject{
                {QStringLiteral("realname"), t.value(QStringLiteral("realname")).toString()},
                {QStringLiteral("username"), t.value(QStringLiteral("username")).toString()},
                {QStringLiteral("isteach"), 1},
                {QStringLiteral("mobile"), mobile},
                {QStringLiteral("mobile1"), mobile},
                {QStringLiteral("mobile2"), QString()},
                {QStringLiteral("mobile3"), QString()},
                {QStringLiteral("cid"), cid}});
        }
        // The subquery picks the matching member with the lowest id, whatever the order of the
        // numbers: if mobile1 belongs to member 12 and mobile2 to member 5, the username is that
        // of 5. Leaving out empty mobiles keeps a member without a number from matching a pupil
        // whose mobile2 or mobile3 is empty.
        const auto pupils = ctx.db().select(
            QStringLiteral("SELECT p.id, p.realname, p.nid, p.mobile1, p.mobile2, p.mobile3,"
                           " (SELECT m.username FROM members m WHERE m.mobile <> '' AND m.mobile"
                           " IN (p.mobile1, p.mobile2, p.mobile3) ORDER BY m.id LIMIT 1) AS"
                           " username FROM pupils p WHERE p.cid = ? ORDER BY p.id"),
            {cid});
        const QString myAccount = me.value(QStringLiteral("username")).toString();
        for (const auto &p : pupils) {
            if (p.value(QStringLiteral("username")).toString() == myAccount)
                continue; // the user's own child
            QJsonObject contact = ApiContext::toJson(p);
            // The subquery yields NULL when no parent has an account; toString makes that empty
            // text, so username is a string in every entry.
            contact.insert(QStringLiteral("username"),
                           p.value(QStringLiteral("username")).toString());
            contact.insert(QStringLiteral("isteach"), 0);
            contact.insert(QStringLiteral("cid"), cid);
            out.append(contact);
        }
    }
    return out;
}

// Answers with class contacts under "class" and friends under "free", the same two keys as
// getClubList1. Searching friendships by mid alone lists a friend once, although each friendship
// has two rows.
QJsonObject getFirendsList1(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row me = ctx.member(AccessRules::self(req));
    QJsonArray friends;
    const auto rows = ctx.db().select(
        QStringLiteral("SELECT m.id AS mid, m.realname, m.username, m.mobile FROM friendships f"
                       " JOIN members m ON m.id = f.fid WHERE f.mid = ? ORDER BY m.id"),
        {me.value(QStringLiteral("id"))});
    for (const auto &r : rows)
        friends.append(ApiContext::toJson(r));
    return ApiReply::ok(QJsonObject{{QStringLiteral("class"), classContacts(ctx, me)},
                                    {QStringLiteral("free"), friends}});
}

} // namespace

// The handlers are local to this file, so this table is what makes them reachable. The strings are
// the action names that requests use, and their spelling has to stay as clients send it.
void SocialActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"getClubList1", getClubList1},
        {"getClubCon1", getClubCon1},
        {"addClubCon", addClubCon},
        {"exitClubCon", exitClubCon},
        {"setClubCon", setClubCon},
        {"getIsfdCon", getIsfdCon},
        {"addIsfdCon", addIsfdCon},
        {"setIsfdCon", setIsfdCon},
        {"addFirendsCon", addFirendsCon},
        {"delFirendsCon", delFirendsCon},
        {"getFirendsList1", getFirendsList1},
    });
}
