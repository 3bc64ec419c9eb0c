/*
 * Handles signing in and out, password changes, and the lists and records of pupils, card
 * clock-ins and members. The dispatcher calls the handlers registered at the end; each reads its
 * fields from the request, checks the caller's rights, then queries the database and returns a
 * reply or throws ApiError. Login and both password resets share the members table and the
 * sessions, and the two that ask for a password also share one throttle keyed by account name. The
 * pupil list alone writes its JSON straight from the rows.
 */
#include "AccountActions.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiJsonWriter.h"
#include "ApiReply.h"
#include "ConstantTime.h"
#include "ServerDates.h"
#include "protocol/Digest.h"

#include <QRegularExpression>

namespace {

// An SMS code is good for this long, once, and until this many wrong tries for its number.
constexpr qint64 kSmsCodeSeconds = 10 * 60;
// A code is live while its tries are below this, so the fifth wrong try ends it.
constexpr int kSmsCodeTries = 5;

// A pupil with its cards, one row per card (card_id 0 for a pupil without one: a NULL text
// would read as ""); the order must keep a pupil's rows together.
const QString kPupilSelect = QStringLiteral(
    "SELECT p.id, p.sid, p.cid, c.title AS class, s.title AS school, p.realname, p.nid, p.sex,"
    " p.birth, p.regyear, p.parent1, p.mobile1, p.parent2, p.mobile2, p.parent3, p.mobile3,"
    " k.id AS card_id, k.card_no FROM pupils p JOIN classes c ON c.id = p.cid JOIN schools s ON "
    "s.id = p.sid"
    " LEFT JOIN cards k ON k.pupil_id = p.id ");

using Access = ApiDispatcher::Access;

// Longest accepted phone number and name, in characters; the name limit also holds for a pupil's
// nid.
constexpr int kMaxMobile = 20;
constexpr int kMaxName = 40;
const QString kTooManyTries = QStringLiteral("密码错误次数过多，请1分钟后再试");

// Passwords arrive as 32 hex digits in either case, never as plain text. The form is checked
// before a value is compared or hashed, so that other text cannot become a stored password.
bool isMd5Hex(const QString &text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return hex.match(text).hasMatch();
}

// The columns of kPupilSelect, by position.
enum PupilColumn {
    // The order must follow the SELECT list of kPupilSelect exactly. A column added in the middle
    // there needs its name at the same place here, or every later member shows its neighbour's
    // value.
    Id,
    Sid,
    Cid,
    ClassTitle,
    School,
    Realname,
    Nid,
    Sex,
    Birth,
    Regyear,
    Parent1,
    Mobile1,
    Parent2,
    Mobile2,
    Parent3,
    Mobile3,
    CardId,
    CardNo,
};

// Ties a member's name in the JSON to the result column that fills it.
struct PupilMember {
    QLatin1StringView key;
    int column;
};

// A pupil's members after its cards, in the order of their names as a JSON object keeps them
// ("birth" and "card" come first).
constexpr PupilMember kAfterCards[] = {
    {QLatin1StringView("cid"), Cid},
    {QLatin1StringView("class"), ClassTitle},
    {QLatin1StringView("id"), Id},
    {QLatin1StringView("mobile1"), Mobile1},
    {QLatin1StringView("mobile2"), Mobile2},
    {QLatin1StringView("mobile3"), Mobile3},
    {QLatin1StringView("nid"), Nid},
    {QLatin1StringView("parent1"), Parent1},
    {QLatin1StringView("parent2"), Parent2},
    {QLatin1StringView("parent3"), Parent3},
    {QLatin1StringView("realname"), Realname},
    {QLatin1StringView("regyear"), Regyear},
    {QLatin1StringView("school"), School},
    {QLatin1StringView("sex"), Sex},
    {QLatin1StringView("sid"), Sid},
};

// The pupils of the rows (one per card, a pupil's together) as an array of objects with their
// card numbers as "card", written as they are read.
void writePupils(ApiRowReader &rows, const QString &sql, const QVariantList &binds,
                 ApiJsonWriter &out) {
    // The open pupil's members after its cards, written from its first row.
    QByteArray rest;
    // Holds the id of the pupil being written, and means something only while open is true.
    qint64 pupil = 0;
    bool open = false;
    // Ends the pupil in hand: closes its card array, puts the saved members behind it, then closes
    // the object. The members have to wait in rest because further rows may still add cards.
    const auto finish = [&] {
        out.endArray();
        out.raw(rest);
        out.endObject();
    };
    out.beginArray();
    rows.forEachRow(sql, binds, [&](const ApiRowReader::Row &row) {
        const qint64 id = row.integer(Id);
        // A changed id starts the next pupil. Rows (7, card A), (7, card B), (9, no card) give two
        // objects, the first with both cards and the second with an empty array. If a pupil's rows
        // were not together, it would appear twice.
        if (!open || id != pupil) {
            if (open)
                finish();
            open = true;
            pupil = id;
            out.beginObject();
            out.key(QLatin1StringView("birth"));
            row.write(Birth, out);
            out.key(QLatin1StringView("card"));
            out.beginArray();
            // Emptied for each pupil, or the members of the one before would be repeated.
            rest.resize(0);
            ApiJsonWriter members(rest);
            // rest is a piece from the middle of an object: its start, "birth" and "card" are
            // already in out, so this writer goes on inside an object instead of beginning one.
            members.continueObject();
            for (const PupilMember &m : kAfterCards) {
                members.key(m.key);
                row.write(m.column, members);
            }
        }
        // Runs for the first row of a pupil as well as for the later ones, so no card is skipped.
        if (row.integer(CardId) > 0)
            row.write(CardNo, out);
    });
    // No further row follows to close the last pupil. Without rows nothing was opened, and the
    // result is an empty array.
    if (open)
        finish();
    out.endArray();
}

// Checks a password digest against the member's, counting wrong ones for the throttle.
bool passwordMatches(ApiContext &ctx, const QString &account, const QString &digest,
                     const QString &stored) {
    // A digest of the wrong form is never compared, but it counts as a failed try like any other.
    // A match resets the account's record in the throttle.
    if (isMd5Hex(digest) && Database::checkPassword(digest, stored)) {
        ctx.loginThrottle().succeeded(account);
        return true;
    }
    ctx.loginThrottle().failed(account);
    return false;
}

// Checks the account and password digest, then opens a session and returns its token with the
// member's data.
QJsonObject login(ApiContext &ctx, const ApiRequest &req) {
    const QString user = req.text(QStringLiteral("user"));
    const QString pass = req.text(QStringLiteral("pass"));
    if (user.isEmpty())
        throw ApiError(QStringLiteral("请输入账号"));
    // Asked before the password is looked at, so during the wait even the right password is
    // refused.
    if (ctx.loginThrottle().waitFor(user) > 0)
        throw ApiError(kTooManyTries);
    // The joins are LEFT so that a member without a school or class can still log in.
    const auto row = ctx.db().selectOne(
        QStringLiteral("SELECT m.*, s.title AS school, c.title AS class FROM members m"
                       " LEFT JOIN schools s ON s.id = m.sid LEFT JOIN classes c ON c.id = m.cid"
                       " WHERE m.username = ?"),
        {user});
    // An unknown account takes the same way with an empty stored password, so the message does not
    // tell whether the name or the password was wrong, and tries at unknown names are counted too.
    if (!passwordMatches(ctx, user, pass,
                         row ? row->value(QStringLiteral("password")).toString() : QString()))
        throw ApiError(QStringLiteral("账号或密码错误"));
    const qint64 mid = row->value(QStringLiteral("id")).toLongLong();
    // The session is opened while this object is built, which is why it stands after the password
    // check.
    const QJsonObject data{
        {QStringLiteral("mid"), row->value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("user"), row->value(QStringLiteral("username")).toString()},
        {QStringLiteral("realname"), row->value(QStringLiteral("realname")).toString()},
        {QStringLiteral("mobile"), row->value(QStringLiteral("mobile")).toString()},
        {QStringLiteral("sid"), row->value(QStringLiteral("sid")).toLongLong()},
        {QStringLiteral("cid"), row->value(QStringLiteral("cid")).toLongLong()},
        {QStringLiteral("school"), row->value(QStringLiteral("school")).toString()},
        {QStringLiteral("class"), row->value(QStringLiteral("class")).toString()},
        {QStringLiteral("rid"), row->value(QStringLiteral("rid")).toInt()},
        {QStringLiteral("token"), ctx.sessions().open(mid)},
    };
    return ApiReply::ok(data, QStringLiteral("登录成功"));
}

QJsonObject logout(ApiContext &ctx, const ApiRequest &req) {
    // Ends the session of this token only; other logins of the same member stay.
    ctx.sessions().end(req.caller().token);
    return ApiReply::ok(QJsonValue(), QStringLiteral("已退出登录"));
}

// Changes the caller's own password after proof of the old one. A mid naming another member is
// refused by self().
QJsonObject resetPass(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row m = ctx.member(AccessRules::self(req));
    const QString account = m.value(QStringLiteral("username")).toString();
    // The same throttle and key as login, so wrong tries made here and there add up.
    if (ctx.loginThrottle().waitFor(account) > 0)
        throw ApiError(kTooManyTries);
    const QString opass = req.text(QStringLiteral("opass"));
    const QString npass = req.text(QStringLiteral("npass"));
    // The old password is checked first, so a wrong one is counted whatever the new one looks
    // like.
    if (!passwordMatches(ctx, account, opass, m.value(QStringLiteral("password")).toString()))
        throw ApiError(QStringLiteral("原密码错误"));
    if (!isMd5Hex(npass))
        throw ApiError(QStringLiteral("新密码格式不正确"));
    // What is stored is a hash of the digest the client sent, not the digest itself.
    ctx.db().execute(QStringLiteral("UPDATE members SET password = ? WHERE id = ?"),
                     {Database::hashPassword(npass), m.value(QStringLiteral("id"))});
    // Whoever knew the old password is logged out everywhere, this session included.
    ctx.sessions().endAll(m.value(QStringLiteral("id")).toLongLong());
    return ApiReply::ok(QJsonValue(), QStringLiteral("密码修改成功"));
}

// A forgotten password: the code the SMS service sent to the number proves the number, and
// every account with that number gets the new password.
QJsonObject resetPassBySms(ApiContext &ctx, const ApiRequest &req) {
    const QString mobile =
        req.requireText(QStringLiteral("mobile"), QStringLiteral("手机号"), kMaxMobile);
    // As typed: a space is part of the code.
    const QString code = req.text(QStringLiteral("code"));
    if (code.isEmpty())
        throw ApiError(QStringLiteral("请填写验证码"));
    const QString npass = req.text(QStringLiteral("npass"));
    if (!isMd5Hex(npass))
        throw ApiError(QStringLiteral("新密码格式不正确"));

    // Shared by the query and the update below, so wrong tries are counted on the very codes that
    // were compared. The binds must keep the order of its question marks.
    const QString live =
        QStringLiteral(" WHERE phone = ? AND used = 0 AND tries < ? AND dateline > ?");
    // With a limit of 600 seconds, a code dated 1000 is still found at 1599 and no longer at 1600.
    const QVariantList liveBinds{mobile, kSmsCodeTries, ApiContext::now() - kSmsCodeSeconds};
    const auto codes =
        ctx.db().select(QStringLiteral("SELECT id, digest FROM sms_codes") + live, liveBinds);
    if (codes.isEmpty())
        throw ApiError(QStringLiteral("验证码已失效，请重新获取"));
    const QByteArray typed = protocol::smsCodeDigest(ctx.smsKey(), code, mobile).toLatin1();
    // Several codes may be live for one number, and any of them will do. The number goes into the
    // digest along with the code, so a code fits only the number it was made for.
    const bool matches = std::any_of(codes.begin(), codes.end(), [&](const Database::Row &row) {
        return ConstantTime::equal(typed,
                                   row.value(QStringLiteral("digest")).toString().toLatin1());
    });
    if (!matches) {
        // Nothing tells which code was meant, so the try counts against each live one.
        ctx.db().execute(QStringLiteral("UPDATE sms_codes SET tries = tries + 1") + live,
                         liveBinds);
        // The raised counts must outlast this failure, or the limit on tries would never be
        // reached; hence keepingChanges instead of a plain ApiError.
        throw ApiError::keepingChanges(QStringLiteral("验证码错误"));
    }

    const auto members = ctx.db().select(
        QStringLiteral("SELECT id, username FROM members WHERE mobile = ? ORDER BY id"), {mobile});
    // Asked only after the code has matched, so whether a number has an account is told only to
    // someone who holds its code.
    if (members.isEmpty())
        throw ApiError(QStringLiteral("该手机号没有注册账号"));
    // The names go back to the client because the request held only a number, which may belong to
    // several accounts.
    QJsonArray users;
    for (const auto &m : members) {
        ctx.db().execute(QStringLiteral("UPDATE members SET password = ? WHERE id = ?"),
                         {Database::hashPassword(npass), m.value(QStringLiteral("id"))});
        // As with a change of password, whoever knew the old one is logged out.
        ctx.sessions().endAll(m.value(QStringLiteral("id")).toLongLong());
        users.append(m.value(QStringLiteral("username")).toString());
    }
    // The number is proven: no code sent to it before now is good any more.
    ctx.db().execute(QStringLiteral("UPDATE sms_codes SET used = 1 WHERE phone = ?"), {mobile});
    return ApiReply::ok(QJsonObject{{QStringLiteral("user"), users}},
                        QStringLiteral("密码修改成功"));
}

// Lists pupils in one of two ways: by mobile for a parent's own children, or by cid for a class
// the caller belongs to. A filled mobile decides, and cid is then not read.
void getSduteList(ApiContext &ctx, const ApiRequest &req, ApiJsonWriter &out) {
    // Sorting by p.id keeps a pupil's rows together, as writePupils needs, and k.id gives the
    // cards a fixed order.
    static const QString ofParent =
        kPupilSelect + QStringLiteral("WHERE p.mobile1 = ? OR p.mobile2 = ? OR p.mobile3 = ?"
                                      " ORDER BY p.cid, p.id, k.id");
    static const QString ofClass = kPupilSelect + QStringLiteral("WHERE p.cid = ? AND (? = 0 OR"
                                                                 " p.sid = ?) ORDER BY p.id, k.id");
    const QString mobile = req.text(QStringLiteral("mobile"), kMaxMobile).trimmed();
    if (!mobile.isEmpty()) {
        // Compared before the query, so no one can list another person's children by sending their
        // number.
        if (mobile != req.caller().mobile)
            throw ApiError(AccessRules::kNotYours);
        // A parent's children, in every class they are in.
        writePupils(ctx.rows(), ofParent, {mobile, mobile, mobile}, out);
        return;
    }
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    // Bound twice: 0 makes the first test true and turns the school filter off, while another
    // value must equal the pupil's sid.
    const qint64 sid = req.intOr(QStringLiteral("sid"), 0);
    writePupils(ctx.rows(), ofClass, {cid, sid, sid}, out);
}

// Adds a pupil to one of the teacher's classes. The request's own values are checked first, then
// those that need the database, and the row is inserted only when all have passed.
QJsonObject addSduteCon(ApiContext &ctx, const ApiRequest &req) {
    const QString nid = req.requireText(QStringLiteral("nid"), QStringLiteral("学号"));
    const QString realname =
        req.requireText(QStringLiteral("realname"), QStringLiteral("学生姓名"));
    const QString mobile1 =
        req.requireText(QStringLiteral("mobile1"), QStringLiteral("父亲联系方式"), kMaxMobile);
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    const qint64 sex = req.intOr(QStringLiteral("sex"), 1);
    if (sex != 1 && sex != 2)
        throw ApiError(QStringLiteral("性别不正确"));
    const qint64 birth = req.requireInt(QStringLiteral("birth"));
    // birth comes as a number and is stored as the text of its day, so it must name a valid date
    // before dayText is used.
    if (!ServerDates::dateOf(birth).isValid())
        throw ApiError(QStringLiteral("出生日期不正确"));
    const qint64 regyear = req.requireInt(QStringLiteral("regyear"));
    if (regyear < 1990 || regyear > 2100)
        throw ApiError(QStringLiteral("入学年份不正确"));
    if (realname.size() > kMaxName || nid.size() > kMaxName)
        throw ApiError(QStringLiteral("姓名或学号过长"));
    const auto cls =
        ctx.db().selectOne(QStringLiteral("SELECT sid FROM classes WHERE id = ?"), {cid});
    if (!cls)
        throw ApiError(QStringLiteral("班级不存在"));
    // The school is taken from the class and not from the request, so a pupil's sid always agrees
    // with its cid.
    const qint64 sid = cls->value(QStringLiteral("sid")).toLongLong();
    // A nid is unique within a school only; another school may use the same one.
    if (ctx.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM pupils WHERE sid = ? AND nid = ?"),
                    {sid, nid})
            .toInt() > 0)
        throw ApiError(QStringLiteral("学号%1已存在").arg(nid));
    // For the optional parents. Numbers are trimmed because they are later compared for equality
    // with a caller's mobile.
    const auto field = [&req](const char *name, int maxChars) {
        return req.text(QString::fromLatin1(name), maxChars).trimmed();
    };
    // The values follow the column list one by one; the last two record who added the pupil and
    // when.
    ctx.db().insert(
        QStringLiteral("INSERT INTO pupils (sid, cid, nid, realname, sex, birth, regyear, parent1,"
                       " mobile1, parent2, mobile2, parent3, mobile3, userline, dateline)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {sid, cid, nid, realname, sex, ServerDates::dayText(birth), regyear,
         field("parent1", kMaxName), mobile1, field("parent2", kMaxName),
         field("mobile2", kMaxMobile), field("parent3", kMaxName), field("mobile3", kMaxMobile),
         req.caller().realname, ApiContext::now()});
    return ApiReply::ok(QJsonValue(), QStringLiteral("添加学生成功"));
}

// Pages through clock-ins, newest first. The number must be the caller's own in either role; the
// role then decides which pupils are covered.
QJsonObject getTabackList(ApiContext &ctx, const ApiRequest &req) {
    const QString mobile =
        req.requireText(QStringLiteral("mobile"), QStringLiteral("手机号"), kMaxMobile);
    const ApiCaller &me = req.caller();
    if (mobile != me.mobile)
        throw ApiError(AccessRules::kNotYours);
    // A teacher sees the class's records, a parent those of the own children.
    QString where;
    // The condition is built from fixed text only and the values go in as binds, whose count must
    // match its question marks.
    QVariantList binds;
    if (me.isTeacher()) {
        where = QStringLiteral("p.cid = ?");
        // The class comes from the caller, so a teacher cannot ask for another one.
        binds = {me.cid};
    } else {
        where = QStringLiteral("(p.mobile1 = ? OR p.mobile2 = ? OR p.mobile3 = ?)");
        binds = {mobile, mobile, mobile};
    }
    return ctx.page(QStringLiteral("k.id, p.realname, k.dateline, k.card_no AS card,"
                                   " p.id AS pupil"),
                    QStringLiteral("FROM clockins k JOIN pupils p ON p.id = k.pupil_id WHERE ") +
                        where,
                    QStringLiteral("ORDER BY k.dateline DESC, k.id DESC"), binds, req);
}

// Finds a member by phone number. The reply names its columns one by one, so a column added to the
// table reaches clients only when it is listed here.
QJsonObject getMemberCon(ApiContext &ctx, const ApiRequest &req) {
    const QString mobile =
        req.requireText(QStringLiteral("mobile"), QStringLiteral("手机号"), kMaxMobile);
    const auto m = ctx.memberByMobile(mobile);
    if (!m)
        throw ApiError(QStringLiteral("没有找到手机号为%1的用户").arg(mobile.left(20)));
    return ApiReply::ok(QJsonObject{
        {QStringLiteral("mid"), m->value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("realname"), m->value(QStringLiteral("realname")).toString()},
        {QStringLiteral("mobile"), m->value(QStringLiteral("mobile")).toString()},
        {QStringLiteral("username"), m->value(QStringLiteral("username")).toString()},
    });
}

} // namespace

// Ties the action names that clients send to their handlers. login and resetPassBySms are open to
// anyone because their callers have no session yet; entries without an access value take the
// dispatcher's default.
void AccountActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"login", login, Access::Anyone},
        {"logout", logout},
        {"resetPass", resetPass},
        {"resetPassBySms", resetPassBySms, Access::Anyone},
        {"addSduteCon", addSduteCon, Access::Teacher},
        {"getTabackList", getTabackList},
        {"getMemberCon", getMemberCon},
    });
    // Registered apart from the others because this handler writes into an ApiJsonWriter and
    // returns nothing, where they return a QJsonObject.
    d.addAll({
        {"getSduteList", getSduteList},
    });
}
