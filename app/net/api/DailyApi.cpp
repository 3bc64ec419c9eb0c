/*
 * Builds the calls for pushed items, a day's lessons and cookbooks, and reads the JSON of their
 * answers into plain records. The DailyApi methods only return an ApiCall with the request's name
 * and parameters. Calls that answer with a list also name the ApiList reader to use, allOf or
 * pageOf; the two single-record calls name none.
 */
#include "DailyApi.h"

#include "JsonRows.h"
#include "shell/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace JsonFields;

PushItem PushItem::fromJson(const QJsonObject &json) {
    // The values fill the fields by position, so this order must follow the struct; id and pid are
    // both int, and a swap would still compile.
    return {text(json, "type"), text(json, "title"), stamp(json, "dateline"), integer(json, "id"),
            integer(json, "pid")};
}

LessonEntry LessonEntry::fromJson(const QJsonValue &entry) {
    // The schedule tells an empty entry by the length of its JSON text; a lone value is
    // written inside a list and read without the brackets.
    const QByteArray json = QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact);
    LessonEntry e;
    // The 2 taken off is the added pair of brackets: "" becomes [""], 4 - 2 = 2, so None; "a"
    // gives 5 - 2 = 3, so Text. null would measure 4 and needs its own test.
    if (entry.isNull() || entry.isUndefined() || json.size() - 2 <= 2)
        return e;
    if (entry.isObject()) {
        const QJsonObject lesson = entry.toObject();
        e.kind = Lesson;
        e.id = integer(lesson, "id");
        e.title = text(lesson, "title");
        return e;
    }
    e.kind = Text;
    if (entry.isArray()) {
        const QJsonArray pair = entry.toArray();
        // QJsonArray::at() gives Undefined past the end, so a list of one title is no access
        // error.
        e.title = text(pair.at(0));
        e.desc = text(pair.at(1));
    } else {
        e.title = text(entry);
    }
    return e;
}

LessonDay LessonDay::fromJson(const QJsonObject &json) {
    LessonDay day;
    // Positions count, so only a list is a list here.
    for (const QJsonValue &entry : json.value(QLatin1String("less")).toArray())
        day.less.append(LessonEntry::fromJson(entry));
    // Empty entries were appended as None rather than skipped, which keeps each index in less
    // equal to its position in the answer.
    day.time = texts(json, "time");
    return day;
}

Cookbook Cookbook::fromJson(const QJsonObject &json) {
    return {integer(json, "id"), text(json, "title"), stamp(json, "stime"),
            stamp(json, "dateline")};
}

CookbookDetail CookbookDetail::fromJson(const QJsonObject &json) {
    CookbookDetail detail;
    const QJsonObject main = json.value(QLatin1String("main")).toObject();
    // A main that is not an object gives no days. Sorting as text puts the key "10" before "2".
    for (auto it = main.begin(); it != main.end(); ++it)
        detail.days.append({it.key(), texts(JsonRows::listOf(it.value()))});
    // Day cell i shows the i-th key in text order, whatever order the keys came in.
    std::sort(detail.days.begin(), detail.days.end(),
              [](const CookbookDay &a, const CookbookDay &b) { return a.key < b.key; });
    return detail;
}

ApiCall<ApiList<PushItem>> DailyApi::getPushList(int sid, int cid) {
    return {QStringLiteral("getPushList"),
            {{QStringLiteral("sid"), sid}, {QStringLiteral("cid"), cid}},
            &ApiList<PushItem>::allOf};
}

ApiCall<LessonDay> DailyApi::getMysub(int mid, qint64 day) {
    return {QStringLiteral("getMysub"),
            {{QStringLiteral("mid"), mid}, {QStringLiteral("day"), day}}};
}

ApiCall<ApiList<Cookbook>> DailyApi::getRecipeList(int sid, int page, int rows) {
    return {QStringLiteral("getRecipeList"),
            ApiCallBase::paged({{QStringLiteral("sid"), sid}}, page, rows),
            &ApiList<Cookbook>::pageOf};
}

ApiCall<CookbookDetail> DailyApi::getRecipeCon(int id, qint64 stime) {
    return {QStringLiteral("getRecipeCon"),
            {{QStringLiteral("id"), id}, {QStringLiteral("stime"), stime}}};
}
