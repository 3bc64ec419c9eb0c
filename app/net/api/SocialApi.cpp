#include "SocialApi.h"

#include "shell/JsonFields.h"

using namespace JsonFields;

GroupMember GroupMember::fromJson(const QJsonObject &json) {
    return {integer(json, "mid"), text(json, "username"), text(json, "realname"),
            text(json, "mobile")};
}

QJsonObject GroupMember::toJson() const {
    return {{QStringLiteral("mid"), mid},
            {QStringLiteral("username"), username},
            {QStringLiteral("realname"), realname},
            {QStringLiteral("mobile"), mobile}};
}

ContactLists ContactLists::fromJson(const QJsonObject &json) {
    return {json.value(QLatin1String("class")).toArray(),
            json.value(QLatin1String("free")).toArray()};
}

ApiCall<ApiList<GroupMember>> SocialApi::getClubCon1(int id, const QString &type) {
    const bool classGroup = type == QLatin1String("class");
    return {QStringLiteral("getClubCon1"),
            {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}},
            [classGroup](const ApiReply &reply) {
                ApiList<GroupMember> list;
                const QJsonArray rows = reply.rows();
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    GroupMember m = GroupMember::fromJson(rows.at(i).toObject());
                    if (classGroup) {
                        m.mid = int(i + 1);
                        m.username = m.realname;
                    }
                    list.items.append(m);
                    list.json.append(m.toJson());
                }
                list.total = int(list.items.size());
                return list;
            }};
}

ApiCall<ContactLists> SocialApi::getFirendsList1(int mid) {
    return {QStringLiteral("getFirendsList1"),
            {{QStringLiteral("mid"), mid}},
            [](const ApiReply &reply) { return ContactLists::fromJson(reply.dataObject()); }};
}
