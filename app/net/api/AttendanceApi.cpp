#include "AttendanceApi.h"

#include "shell/JsonFields.h"

using namespace JsonFields;

QJsonArray AbsenceStat::infoList(const QJsonValue &info) {
    if (info.isArray())
        return info.toArray();
    QJsonArray list;
    if (info.isObject()) {
        // QJsonObject iterates its keys sorted; the order the server wrote them is the
        // order of its text.
        const QJsonObject object = info.toObject();
        for (const QString &key : object.keys())
            list.append(object.value(key));
    }
    return list;
}

AbsenceStat AbsenceStat::fromJson(const QJsonObject &json) {
    return {text(json, "key"), integer(json, "rows"), infoList(json.value(QLatin1String("info")))};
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
            [](const ApiReply &reply) {
                return ApiList<AbsenceStat>::read(reply, &AbsenceStat::fromJson, false);
            }};
}
