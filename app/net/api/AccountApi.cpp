#include "AccountApi.h"

#include "shell/JsonFields.h"

using namespace JsonFields;

Pupil Pupil::fromJson(const QJsonObject &json) {
    Pupil p;
    p.id = integer(json, "id");
    p.sid = integer(json, "sid");
    p.cid = integer(json, "cid");
    p.className = text(json, "class");
    p.school = text(json, "school");
    p.realname = text(json, "realname");
    p.nid = text(json, "nid");
    p.sex = integer(json, "sex");
    p.birth = text(json, "birth");
    p.mobile1 = text(json, "mobile1");
    p.mobile2 = text(json, "mobile2");
    p.mobile3 = text(json, "mobile3");
    p.cards = texts(json, "card");
    return p;
}

CardRecord CardRecord::fromJson(const QJsonObject &json) {
    return {text(json, "realname"), stamp(json, "dateline")};
}

ApiCall<LoginAnswer> AccountApi::login(const QString &user, const QString &pass) {
    return {QStringLiteral("login"),
            {{QStringLiteral("user"), user}, {QStringLiteral("pass"), pass}},
            [](const ApiReply &reply) {
                const QJsonObject data = reply.dataObject();
                return LoginAnswer{LoginUser::fromJson(data), text(data, "token")};
            }};
}

ApiCall<ApiList<Pupil>> AccountApi::getSduteList(int sid, int cid, const QString &parentMobile) {
    QVariantMap fields{{QStringLiteral("sid"), sid}, {QStringLiteral("cid"), cid}};
    if (!parentMobile.isEmpty())
        fields.insert(QStringLiteral("mobile"), parentMobile);
    return {QStringLiteral("getSduteList"), fields, [](const ApiReply &reply) {
                return ApiList<Pupil>::read(reply, &Pupil::fromJson, false);
            }};
}

ApiCall<ApiList<CardRecord>> AccountApi::getTabackList(const QString &mobile, int page, int rows) {
    return {QStringLiteral("getTabackList"),
            {{QStringLiteral("mobile"), mobile},
             {QStringLiteral("p"), page},
             {QStringLiteral("rows"), rows}},
            [](const ApiReply &reply) {
                return ApiList<CardRecord>::read(reply, &CardRecord::fromJson, true);
            }};
}
