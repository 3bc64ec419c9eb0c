#include "DailyApi.h"

#include "shell/JsonFields.h"

using namespace JsonFields;

PushItem PushItem::fromJson(const QJsonObject &json) {
    return {text(json, "type"), text(json, "title"), stamp(json, "dateline"), integer(json, "id"),
            integer(json, "pid")};
}

ApiCall<ApiList<PushItem>> DailyApi::getPushList(int sid, int cid) {
    return {QStringLiteral("getPushList"),
            {{QStringLiteral("sid"), sid}, {QStringLiteral("cid"), cid}},
            [](const ApiReply &reply) {
                return ApiList<PushItem>::read(reply, &PushItem::fromJson, false);
            }};
}
