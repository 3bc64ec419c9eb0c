/*
 * Serves the absence statistics and the pupils' leave requests. addDailyCon() stores a request as
 * pending and setDailyCon() decides it; an approval writes a row into absences for each weekday of
 * the leave, and getDaistat() reads that table by day or by pupil. The handlers pass the request
 * through AccessRules for the class or pupil concerned, loading the leave first where the request
 * names only that. Refusals are thrown as ApiError.
 */
#include "AttendanceActions.h"

#include "protocol/LeaveKind.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "ServerDates.h"

#include <QMap>

namespace {

using Access = ApiDispatcher::Access;

// Compared with daysTo(), which does not count the first day: 1 January 2023 to 2 January 2024 is
// 366 and passes, though it covers 367 days.
constexpr int kMaxRangeDays = 366;
constexpr int kMaxReason = 2000;
// Both stored in leaves.state and received in the field state, so changing a number would change
// the meaning of stored requests.
constexpr qint64 kStatePending = 0, kStateApproved = 1, kStateRefused = 2;

QString kindText(int kind) {
    return protocol::leaveKindText(kind);
}

// A missing field reads as "" and goes to parseDay() like any other text.
QDate requireDay(const ApiRequest &req, const QString &name) {
    const auto day = ServerDates::parseDay(req.text(name));
    if (!day)
        throw ApiError(QStringLiteral("日期格式不正确"));
    return *day;
}

QJsonObject getDaistat(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    AccessRules::requireClass(req, cid);
    // 0, also when absent, stands for no restriction: "? = 0" is then true for all rows. That is
    // why sid is bound twice.
    const qint64 sid = req.intOr(QStringLiteral("sid"), 0);
    const qint64 mode = req.requireInt(QStringLiteral("daiact"));
    if (mode != 1 && mode != 2)
        throw ApiError(QStringLiteral("统计方式不正确"));
    const QDate from = requireDay(req, QStringLiteral("stime"));
    const QDate to = requireDay(req, QStringLiteral("etime"));
    if (to < from)
        throw ApiError(QStringLiteral("结束日期不能早于开始日期"));
    if (from.daysTo(to) > kMaxRangeDays)
        throw ApiError(QStringLiteral("统计时间不能超过一年"));

    // Both end days are included. The days are compared with bound texts, so dayText() has to
    // write them as the table holds them; setDailyCon() stores them with the same function.
    const auto absences = ctx.db().select(
        QStringLiteral("SELECT a.day, a.kind, p.id, p.realname FROM absences a JOIN pupils p ON"
                       " p.id = a.pupil_id WHERE p.cid = ? AND (? = 0 OR p.sid = ?) AND a.day"
                       " BETWEEN ? AND ? ORDER BY a.day, p.id"),
        {cid, sid, sid, ServerDates::dayText(from), ServerDates::dayText(to)});
    QJsonArray data;
    if (mode == 1) {
        // One record per day with absences: how many, and who.
        QMap<QString, QJsonArray> byDay;
        for (const auto &a : absences)
            byDay[a.value(QStringLiteral("day")).toString()].append(QJsonObject{
                {QStringLiteral("id"), a.value(QStringLiteral("id")).toLongLong()},
                {QStringLiteral("realname"), a.value(QStringLiteral("realname")).toString()},
                {QStringLiteral("kind"), kindText(a.value(QStringLiteral("kind")).toInt())}});
        // QMap runs in key order, so the days come out sorted, and within a day the pupils keep
        // the query's order by id. A day without absences has no record.
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
            data.append(QJsonObject{{QStringLiteral("key"), it.key()},
                                    {QStringLiteral("rows"), it.value().size()},
                                    {QStringLiteral("info"), it.value()}});
    } else {
        // One record per pupil of the class, absent or not: the key's second part is the name.
        QMap<qint64, QJsonArray> byPupil;
        for (const auto &a : absences) {
            const QDate day = *ServerDates::parseDay(a.value(QStringLiteral("day")).toString());
            byPupil[a.value(QStringLiteral("id")).toLongLong()].append(
                QStringLiteral("%1 %2 %3")
                    .arg(ServerDates::dayText(day), ServerDates::weekdayName(day),
                         kindText(a.value(QStringLiteral("kind")).toInt())));
        }
        const auto pupils = ctx.db().select(
            QStringLiteral("SELECT id, realname FROM pupils WHERE cid = ? ORDER BY id"), {cid});
        for (const auto &p : pupils) {
            const qint64 id = p.value(QStringLiteral("id")).toLongLong();
            // A pupil without an entry gets an empty array here, and so a record with rows 0.
            const QJsonArray info = byPupil.value(id);
            QString name = p.value(QStringLiteral("realname")).toString();
            name.replace(QLatin1Char('-'), QChar(0x2010)); // keeps the key's parts apart
            // Pupil 7 named "Ann-Lee" gets a key whose one "-" stands after the 7. The name is
            // filled in last, so a "%2" within it is not taken for a place marker.
            data.append(
                QJsonObject{{QStringLiteral("key"), QStringLiteral("%1-%2").arg(id).arg(name)},
                            {QStringLiteral("rows"), info.size()},
                            {QStringLiteral("info"), info}});
        }
    }
    return ApiReply::ok(data);
}

// Shared by the list and the single request, so both answer with the same fields; a query using it
// must name the tables l and p. The handlers need pupil to find the class, and setDailyCon() also
// reads state, daisort, stime and etime from it.
const QString kLeaveColumns = QStringLiteral(
    "l.id, p.realname, l.dateline, l.daisort, l.stime, l.etime, l.mark, l.state, l.userline,"
    " p.id AS pupil");

QJsonObject getDailyList(ApiContext &ctx, const ApiRequest &req) {
    const qint64 cid = req.requireInt(QStringLiteral("cid"));
    const qint64 sid = req.intOr(QStringLiteral("sid"), 0);
    AccessRules::requireClass(req, cid);
    // The id settles the order of requests with an equal dateline, which could otherwise change
    // places between two pages.
    return ctx.page(kLeaveColumns,
                    QStringLiteral("FROM leaves l JOIN pupils p ON p.id = l.pupil_id WHERE"
                                   " p.cid = ? AND (? = 0 OR p.sid = ?)"),
                    QStringLiteral("ORDER BY l.dateline DESC, l.id DESC"), {cid, sid, sid}, req);
}

// The join makes a request whose pupil no longer exists count as missing too.
Database::Row leave(ApiContext &ctx, qint64 id) {
    const auto row = ctx.db().selectOne(QStringLiteral("SELECT ") + kLeaveColumns +
                                            QStringLiteral(" FROM leaves l JOIN pupils p ON"
                                                           " p.id = l.pupil_id WHERE l.id = ?"),
                                        {id});
    if (!row)
        throw ApiError(QStringLiteral("请假申请不存在"));
    return *row;
}

QJsonObject getDailyCon(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row row = leave(ctx, req.requireInt(QStringLiteral("id")));
    // The class's requests are listed for its parents as well as its teachers.
    AccessRules::requireClass(
        req, AccessRules::classOfPupil(ctx, row.value(QStringLiteral("pupil")).toLongLong()));
    return ApiReply::ok(ApiContext::toJson(row));
}

QJsonObject setDailyCon(ApiContext &ctx, const ApiRequest &req) {
    // The row is read before the access check because the request gives only the leave's id; the
    // class follows from its pupil.
    const Database::Row row = leave(ctx, req.requireInt(QStringLiteral("id")));
    AccessRules::requireClass(
        req, AccessRules::classOfPupil(ctx, row.value(QStringLiteral("pupil")).toLongLong()));
    const qint64 state = req.requireInt(QStringLiteral("state"));
    // Pending is refused as well, so a decision cannot be turned back into an open request.
    if (state != kStateApproved && state != kStateRefused)
        throw ApiError(QStringLiteral("审批结果不正确"));
    // A decided request stops here, so an approved leave cannot be refused later and its absences
    // need not be taken back.
    if (row.value(QStringLiteral("state")).toLongLong() != kStatePending)
        throw ApiError(QStringLiteral("该请假申请已经审批过了"));
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    ctx.db().execute(QStringLiteral("UPDATE leaves SET state = ? WHERE id = ?"), {state, id});
    if (state == kStateApproved) {
        // The approved school days count as absences in the statistics.
        const QDate from = ServerDates::dateOf(row.value(QStringLiteral("stime")).toLongLong());
        const QDate to = ServerDates::dateOf(row.value(QStringLiteral("etime")).toLongLong());
        // An invalid date never moves on: without the check the loop would not end.
        for (QDate d = from; d.isValid() && to.isValid() && d <= to; d = d.addDays(1)) {
            // Qt counts Monday as 1 and Sunday as 7, so a leave from Friday to Monday writes two
            // rows. A pupil has one row per day: where one exists, the upsert replaces its kind
            // and leave instead of failing.
            if (d.dayOfWeek() <= 5)
                ctx.db().execute(
                    QStringLiteral("INSERT INTO absences (pupil_id, day, kind, leave_id)"
                                   " VALUES (?, ?, ?, ?) ON CONFLICT(pupil_id, day) DO UPDATE"
                                   " SET kind = excluded.kind, leave_id = excluded.leave_id"),
                    {row.value(QStringLiteral("pupil")), ServerDates::dayText(d),
                     row.value(QStringLiteral("daisort")), id});
        }
    }
    return ApiReply::ok(QJsonValue(), state == kStateApproved ? QStringLiteral("已同意")
                                                              : QStringLiteral("已拒绝"));
}

QJsonObject addDailyCon(ApiContext &ctx, const ApiRequest &req) {
    // Here id is the pupil's, not a leave's as in getDailyCon() and setDailyCon().
    const qint64 pupil = req.requireInt(QStringLiteral("id"));
    // Parents ask for their own children; teachers for the children of their class.
    AccessRules::requirePupil(ctx, req, pupil);
    const qint64 daisort = req.requireInt(QStringLiteral("daisort"));
    // On approval this number is copied into absences.kind, which the statistics turn into words
    // through kindText().
    if (daisort < 0 || daisort > 2)
        throw ApiError(QStringLiteral("请选择请假类型"));
    // A state may be left out or be 0; another value is refused rather than ignored.
    if (req.intOr(QStringLiteral("state"), kStatePending) != kStatePending)
        throw ApiError(QStringLiteral("新的请假申请只能是待审核状态"));
    const qint64 stime = req.requireInt(QStringLiteral("stime"));
    const qint64 etime = req.requireInt(QStringLiteral("etime"));
    const QString mark =
        req.requireText(QStringLiteral("mark"), QStringLiteral("请假原因"), kMaxReason);
    // Times beyond what a date can hold would give no days to count.
    if (!ServerDates::dateOf(stime).isValid() || !ServerDates::dateOf(etime).isValid())
        throw ApiError(QStringLiteral("请假时间不正确"));
    // Compares the times themselves, so an end earlier on the same day is refused, while equal
    // times pass.
    if (etime < stime)
        throw ApiError(QStringLiteral("结束日期不能早于开始日期"));
    // Needs the validity check above: daysTo() gives 0 for an invalid date, which would pass this
    // limit.
    if (ServerDates::dateOf(stime).daysTo(ServerDates::dateOf(etime)) > kMaxRangeDays)
        throw ApiError(QStringLiteral("请假时间不能超过一年"));
    // The name, state and dateline come from the caller's record and the server, not from the
    // request's fields.
    const qint64 id = ctx.db().insert(
        QStringLiteral("INSERT INTO leaves (pupil_id, daisort, stime, etime, mark, userline,"
                       " state, dateline) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {pupil, daisort, stime, etime, mark, req.caller().realname, kStatePending,
         ApiContext::now()});
    return ApiReply::ok(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("添加成功"));
}

} // namespace

// Statistics and decisions ask for Access::Teacher. The other three keep the default access and
// rely on the class or pupil check in their handlers, which must therefore stay there.
void AttendanceActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"getDaistat", getDaistat, Access::Teacher},
        {"getDailyList", getDailyList},
        {"getDailyCon", getDailyCon},
        {"setDailyCon", setDailyCon, Access::Teacher},
        {"addDailyCon", addDailyCon},
    });
}
