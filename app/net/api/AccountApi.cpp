/*
 * Describes account actions as ApiCall values: each function packs an action name with its fields,
 * and nothing goes out until the caller uses send(). The fromJson functions turn the answers into
 * records. Where a call names no parser, ApiCall applies the record's own fromJson to the data
 * object, or gives an empty ApiDone; the lists pass allOf or pageOf, and login brings its own
 * lambda.
 */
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

Member Member::fromJson(const QJsonObject &json) {
    // The values fill Member by position, so their order must match the declaration; three of them
    // are strings, and a swap among those would still compile.
    return {integer(json, "mid"), text(json, "realname"), text(json, "mobile"),
            text(json, "username")};
}

PasswordReset PasswordReset::fromJson(const QJsonObject &json) {
    return {texts(json, "user")};
}

ApiCall<LoginAnswer> AccountApi::login(const QString &user, const QString &pass) {
    // The user and the token are both read from the one data object, which is why login has its
    // own parser.
    return {QStringLiteral("login"),
            {{QStringLiteral("user"), user}, {QStringLiteral("pass"), pass}},
            [](const ApiResult &reply) {
                const QJsonObject data = reply.dataObject();
                return LoginAnswer{LoginUser::fromJson(data), text(data, "token")};
            }};
}

ApiCall<ApiDone> AccountApi::logout() {
    return {QStringLiteral("logout"), {}};
}

ApiCall<ApiList<Pupil>> AccountApi::getSduteList(int sid, int cid, const QString &parentMobile) {
    QVariantMap fields{{QStringLiteral("sid"), sid}, {QStringLiteral("cid"), cid}};
    // The mobile key is left out when there is no parent number, so the request then carries just
    // sid and cid.
    if (!parentMobile.isEmpty())
        fields.insert(QStringLiteral("mobile"), parentMobile);
    // allOf sets total to the number of items and ignores any rows value in the answer.
    return {QStringLiteral("getSduteList"), fields, &ApiList<Pupil>::allOf};
}

ApiCall<ApiList<CardRecord>> AccountApi::getTabackList(const QString &mobile, int page, int rows) {
    // rows has two meanings here: page 2 of 20 is sent as p=2 and rows=20, while rows in the
    // answer is the count over all pages, which pageOf puts in total.
    return {QStringLiteral("getTabackList"),
            ApiCallBase::paged({{QStringLiteral("mobile"), mobile}}, page, rows),
            &ApiList<CardRecord>::pageOf};
}

ApiCall<ApiDone> AccountApi::resetPass(int mid, const QString &opass, const QString &npass) {
    return {QStringLiteral("resetPass"),
            {{QStringLiteral("mid"), mid},
             {QStringLiteral("opass"), opass},
             {QStringLiteral("npass"), npass}}};
}

ApiCall<PasswordReset> AccountApi::resetPassBySms(const QString &mobile, const QString &code,
                                                  const QString &npass) {
    // The default parser hands the data object to PasswordReset::fromJson, which reads the account
    // list from user.
    return {QStringLiteral("resetPassBySms"),
            {{QStringLiteral("mobile"), mobile},
             {QStringLiteral("code"), code},
             {QStringLiteral("npass"), npass}}};
}

// Every field goes into the map even when empty, so a child without a third contact still has
// parent3 and mobile3 entries.
ApiCall<ApiDone> AccountApi::addSduteCon(const PupilForm &pupil) {
    // The first two contacts are always the father and the mother; the birth date goes as
    // decimal text.
    return {QStringLiteral("addSduteCon"),
            {{QStringLiteral("nid"), pupil.nid},
             {QStringLiteral("realname"), pupil.realname},
             {QStringLiteral("sex"), pupil.sex},
             {QStringLiteral("birth"), QString::number(pupil.birth)},
             {QStringLiteral("regyear"), pupil.regyear},
             {QStringLiteral("cid"), pupil.cid},
             {QStringLiteral("parent1"), QStringLiteral("父亲")},
             {QStringLiteral("mobile1"), pupil.mobile1},
             {QStringLiteral("parent2"), QStringLiteral("母亲")},
             {QStringLiteral("mobile2"), pupil.mobile2},
             {QStringLiteral("parent3"), pupil.parent3},
             {QStringLiteral("mobile3"), pupil.mobile3},
             {QStringLiteral("userline"), pupil.userline}}};
}

ApiCall<Member> AccountApi::getMemberCon(const QString &mobile) {
    // The answer is read as one object; if data were a list, Member would be built from an empty
    // object.
    return {QStringLiteral("getMemberCon"), {{QStringLiteral("mobile"), mobile}}};
}
