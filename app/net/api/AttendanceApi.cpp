/*
 * Builds the attendance and leave calls and parses their answers. Most of the work keeps the
 * entries of a statistics row in the server's order: listOf scans the raw answer text for the key
 * orders, fromJson receives the order for its row, and infoList lays the values out as a list.
 * toJson writes such records back with info already a list. Leave requests need none of this and
 * go straight through LeaveRequest::fromJson.
 */
#include "AttendanceApi.h"

#include "JsonRows.h"
#include "protocol/JsonKeyOrder.h"

#include "shell/JsonFields.h"
#include <QSet>

using namespace JsonFields;

QJsonArray AbsenceStat::infoList(const QJsonValue &info, const QStringList &order) {
    // Only an object with a known key order needs the loop below; lists and objects without an
    // order go to JsonRows::listOf.
    if (!info.isObject() || order.isEmpty())
        return JsonRows::listOf(info);
    const QJsonObject object = info.toObject();
    QJsonArray list;
    qsizetype found = 0;
    for (const QString &key : order) {
        const auto it = object.constFind(key);
        // A key named in the order but absent from the object is skipped and not counted.
        if (it == object.constEnd())
            continue;
        list.append(it.value());
        ++found;
    }
    // Fewer hits than properties means the order missed some keys. With order b, a and properties
    // a, b, c, the loop yields b, a with found at 2 of 3, and c is appended here. The count relies
    // on order naming no key twice.
    if (found < object.size()) {
        const QSet<QString> named(order.begin(), order.end());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!named.contains(it.key()))
                list.append(it.value());
    }
    return list;
}

AbsenceStat AbsenceStat::fromJson(const QJsonObject &json, const QStringList &order) {
    return {text(json, "key"), integer(json, "rows"),
            infoList(json.value(QLatin1String("info")), order)};
}

ApiList<AbsenceStat> AbsenceStat::listOf(const ApiResult &reply) {
    ApiList<AbsenceStat> list;
    list.json = reply.rows();
    // Only the text knows the order of an info object; without it (or when it does not read)
    // the entries come in QJsonObject's sorted order.
    QHash<QString, QStringList> orders;
    if (!reply.body().isEmpty()) {
        auto scanned = protocol::jsonKeyOrder(reply.body(), QStringLiteral("/data/*/info"));
        if (scanned)
            orders = std::move(*scanned);
    }
    list.items.reserve(list.json.size());
    // The row index rebuilds the path under which the scan filed the order: row 2 looks up
    // "/data/2/info". A path without an entry gives an empty order, which sends infoList down its
    // fallback.
    for (qsizetype i = 0; i < list.json.size(); ++i)
        list.items.append(fromJson(list.json.at(i).toObject(),
                                   orders.value(QStringLiteral("/data/%1/info").arg(i))));
    list.total = int(list.items.size());
    return list;
}

// info is an array by now and keeps its order in JSON, so a record read back through fromJson
// needs no key order.
QJsonObject AbsenceStat::toJson() const {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("info"), info}};
}

QJsonArray AbsenceStat::toJson(const QList<AbsenceStat> &stats) {
    QJsonArray rows;
    for (const AbsenceStat &stat : stats)
        rows.append(stat.toJson());
    return rows;
}

LeaveRequest LeaveRequest::fromJson(const QJsonObject &json) {
    LeaveRequest r;
    r.id = integer(json, "id");
    r.realname = text(json, "realname");
    r.dateline = stamp(json, "dateline");
    r.daisort = integer(json, "daisort");
    r.stime = stamp(json, "stime");
    r.etime = stamp(json, "etime");
    r.mark = text(json, "mark");
    // Kept as the plain number, so a value outside LeaveState is not lost.
    r.state = integer(json, "state");
    r.userline = text(json, "userline");
    return r;
}

ApiCall<ApiList<AbsenceStat>> AttendanceApi::getDaistat(int sid, int cid, StatKind kind,
                                                        const QString &stime,
                                                        const QString &etime) {
    // listOf is passed instead of allOf because allOf gives its parser one row object at a time,
    // without the answer text that holds the key order.
    return {QStringLiteral("getDaistat"),
            {{QStringLiteral("sid"), sid},
             {QStringLiteral("cid"), cid},
             {QStringLiteral("daiact"), int(kind)},
             {QStringLiteral("stime"), stime},
             {QStringLiteral("etime"), etime}},
            &AbsenceStat::listOf};
}

ApiCall<ApiList<LeaveRequest>> AttendanceApi::getDailyList(int sid, int cid, int page, int rows) {
    return {QStringLiteral("getDailyList"),
            ApiCallBase::paged({{QStringLiteral("sid"), sid}, {QStringLiteral("cid"), cid}}, page,
                               rows),
            &ApiList<LeaveRequest>::pageOf};
}

ApiCall<LeaveRequest> AttendanceApi::getDailyCon(int id) {
    return {QStringLiteral("getDailyCon"), {{QStringLiteral("id"), id}}};
}

ApiCall<ApiDone> AttendanceApi::setDailyCon(int id, LeaveState decision) {
    // The decision travels as its number: Approved as 1, Refused as 2.
    return {QStringLiteral("setDailyCon"),
            {{QStringLiteral("id"), id}, {QStringLiteral("state"), int(decision)}}};
}

// id is the child's here, whereas getDailyCon and setDailyCon send a leave request's id under the
// same key. The state is fixed at Pending, 0.
ApiCall<ApiDone> AttendanceApi::addDailyCon(int pupilId, int daisort, qint64 stime, qint64 etime,
                                            const QString &userline, const QString &mark) {
    // The platform takes the two times as decimal text.
    return {QStringLiteral("addDailyCon"),
            {{QStringLiteral("id"), pupilId},
             {QStringLiteral("state"), int(Pending)},
             {QStringLiteral("daisort"), daisort},
             {QStringLiteral("stime"), QString::number(stime)},
             {QStringLiteral("etime"), QString::number(etime)},
             {QStringLiteral("userline"), userline},
             {QStringLiteral("mark"), mark}}};
}
