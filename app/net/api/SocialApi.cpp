/*
 * Builds the calls for group chats, friend requests and contacts, and reads their answers into
 * records. A group's type links two of the calls: GroupLists marks each group with the part of the
 * answer it came from, and getClubCon1() uses such a type to decide how the members are read. The
 * calls that change something are typed ApiDone, the others by the record they fill.
 */
#include "SocialApi.h"

#include "JsonRows.h"
#include "shell/JsonFields.h"

using namespace JsonFields;

GroupMember GroupMember::fromJson(const QJsonObject &json) {
    return {integer(json, "mid"), text(json, "username"), text(json, "realname"),
            text(json, "mobile")};
}

QJsonObject GroupMember::toJson() const {
    // Uses the same keys as fromJson(), so a member written here can be read back unchanged.
    return {{QStringLiteral("mid"), mid},
            {QStringLiteral("username"), username},
            {QStringLiteral("realname"), realname},
            {QStringLiteral("mobile"), mobile}};
}

ContactLists ContactLists::fromJson(const QJsonObject &json) {
    // The rows stay raw JSON; a part that is absent or not a list becomes an empty array.
    return {json.value(QLatin1String("class")).toArray(),
            json.value(QLatin1String("free")).toArray()};
}

GroupChat GroupChat::fromJson(const QJsonObject &json) {
    return {integer(json, "id"), text(json, "title"), text(json, "type")};
}

QJsonObject GroupChat::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("type"), type}};
}

GroupLists GroupLists::fromJson(const QJsonObject &json) {
    // One string serves as the key to read and as the type to store, so the two cannot drift
    // apart. It replaces whatever type the row itself carried.
    const auto part = [&json](const char *type) {
        QList<GroupChat> groups = JsonRows::recordsOf<GroupChat>(json.value(QLatin1String(type)));
        for (GroupChat &g : groups)
            g.type = QString::fromLatin1(type);
        return groups;
    };
    // Both fields have the same type, so only the order here keeps class groups and free groups
    // apart.
    return {part("class"), part("free")};
}

FriendRequest FriendRequest::fromJson(const QJsonObject &json) {
    return {integer(json, "mid"), integer(json, "fid"), integer(json, "state"),
            text(json, "f_real"), text(json, "m_real"), text(json, "message")};
}

FriendRequests FriendRequests::fromJson(const QJsonObject &json) {
    // The m_info rows come first because sent is declared before received.
    return {JsonRows::recordsOf<FriendRequest>(json.value(QLatin1String("m_info"))),
            JsonRows::recordsOf<FriendRequest>(json.value(QLatin1String("f_info")))};
}

// The comma ends each value instead of separating two, so an empty value still holds its place:
// "a", "", "b" gives "a,,b,". An empty list gives an empty text.
QString SocialApi::commaList(const QStringList &values) {
    QString text;
    for (const QString &value : values)
        text += value + QLatin1Char(',');
    return text;
}

ApiCall<GroupLists> SocialApi::getClubList1(int mid) {
    return {QStringLiteral("getClubList1"), {{QStringLiteral("mid"), mid}}};
}

ApiCall<ApiList<GroupMember>> SocialApi::getClubCon1(int id, const QString &type) {
    // Worked out now and captured by value: the reader runs on the reply, when the caller's type
    // string may be gone.
    const bool classGroup = type == QLatin1String("class");
    return {QStringLiteral("getClubCon1"),
            {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}},
            [classGroup](const ApiResult &reply) {
                ApiList<GroupMember> list;
                const QJsonArray rows = reply.rows();
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    GroupMember m = GroupMember::fromJson(rows.at(i).toObject());
                    if (classGroup) {
                        // Replaces the mid read from the row with its position, so row 0 gets 1
                        // and row 1 gets 2. These numbers hold only within this list and are not
                        // member ids.
                        m.mid = int(i + 1);
                        m.username = m.realname;
                    }
                    list.items.append(m);
                    // Written after the changes above, so json and items agree at every index,
                    // including the replaced mid and username.
                    list.json.append(m.toJson());
                }
                // Rows that are not objects were appended as empty members and count here too.
                list.total = int(list.items.size());
                return list;
            }};
}

ApiCall<ApiDone> SocialApi::addClubCon(int mid, const QString &title) {
    return {QStringLiteral("addClubCon"),
            {{QStringLiteral("mid"), mid}, {QStringLiteral("title"), title}}};
}

ApiCall<ApiDone> SocialApi::exitClubCon(int mid, int id) {
    return {QStringLiteral("exitClubCon"),
            {{QStringLiteral("mid"), mid}, {QStringLiteral("id"), id}}};
}

ApiCall<ApiDone> SocialApi::setClubCon(int mid, const QList<int> &fids, int id,
                                       const QStringList &mobiles) {
    // The ids become texts so that both lists go through commaList(): fids 5 and 9 with the
    // mobiles "1", "", "" are sent as "5,9," and "1,,,". An empty list still sends its parameter,
    // as empty text.
    QStringList members;
    for (const int fid : fids)
        members << QString::number(fid);
    return {QStringLiteral("setClubCon"),
            {{QStringLiteral("mid"), mid},
             {QStringLiteral("fid"), commaList(members)},
             {QStringLiteral("id"), id},
             {QStringLiteral("mobile"), commaList(mobiles)}}};
}

ApiCall<FriendRequests> SocialApi::getIsfdCon(int mid) {
    return {QStringLiteral("getIsfdCon"), {{QStringLiteral("mid"), mid}}};
}

ApiCall<ApiDone> SocialApi::addIsfdCon(int mid, int fid, const QString &message) {
    return {QStringLiteral("addIsfdCon"),
            {{QStringLiteral("mid"), mid},
             {QStringLiteral("fid"), fid},
             {QStringLiteral("message"), message}}};
}

ApiCall<ApiDone> SocialApi::setIsfdCon(int mid, int fid, RequestAnswer answer) {
    return {QStringLiteral("setIsfdCon"),
            {{QStringLiteral("mid"), mid},
             {QStringLiteral("fid"), fid},
             {QStringLiteral("state"), int(answer)}}};
}

ApiCall<ApiDone> SocialApi::addFirendsCon(int mid, int fid) {
    return {QStringLiteral("addFirendsCon"),
            {{QStringLiteral("mid"), mid}, {QStringLiteral("fid"), fid}}};
}

ApiCall<ApiDone> SocialApi::delFirendsCon(int mid, int fid) {
    return {QStringLiteral("delFirendsCon"),
            {{QStringLiteral("mid"), mid}, {QStringLiteral("fid"), fid}}};
}

ApiCall<ContactLists> SocialApi::getFirendsList1(int mid) {
    return {QStringLiteral("getFirendsList1"), {{QStringLiteral("mid"), mid}}};
}
