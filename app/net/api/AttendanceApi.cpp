#include "AttendanceApi.h"

#include "JsonRows.h"
#include "shell/JsonFields.h"

using namespace JsonFields;

QJsonArray AbsenceStat::infoList(const QJsonValue &info) {
    return JsonRows::listOf(info);
}

AbsenceStat AbsenceStat::fromJson(const QJsonObject &json) {
    return {text(json, "key"), integer(json, "rows"), infoList(json.value(QLatin1String("info")))};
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
    r.state = integer(json, "state");
    r.userline = text(json, "userline");
    return r;
}

ApiCall<ApiList<AbsenceStat>> AttendanceApi::getDaistat(int sid, int cid, StatKind kind,
                                                        const QString &stime,
                                                        const QString &etime) {
    return {QStringLiteral("getDaistat"),
            {{QStringLiteral("sid"), sid},
             {QStringLiteral("cid"), cid},
             {QStringLiteral("daiact"), int(kind)},
             {QStringLiteral("stime"), stime},
             {QStringLiteral("etime"), etime}},
            &ApiList<AbsenceStat>::allOf};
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
    return {QStringLiteral("setDailyCon"),
            {{QStringLiteral("id"), id}, {QStringLiteral("state"), int(decision)}}};
}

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
