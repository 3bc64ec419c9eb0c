/*
 * Turns request lists and search results into rows, and rows into JSON and back. Rows are filled
 * by position, so each initialiser must follow the field order of the struct: mid, fid, type,
 * state, name, msg, mobile. fromJson and toJson must agree on their keys, because rows travel
 * between screens in that form.
 */
#include "FriendRequestRow.h"

#include "net/api/AccountApi.h"
#include "net/api/SocialApi.h"
#include "shell/JsonFields.h"

using namespace JsonFields;

QList<FriendRequestRow> FriendRequestRow::fromRequests(const FriendRequests &requests) {
    QList<FriendRequestRow> rows;
    rows.reserve(requests.sent.size() + requests.received.size());
    // The name is that of the other person: fReal for a sent request, mReal for a received one.
    for (const FriendRequest &r : requests.sent)
        rows.append({r.mid, r.fid, Sent, r.state, r.fReal, QStringLiteral("申请加对方为好友"), {}});
    for (const FriendRequest &r : requests.received)
        rows.append({r.mid, r.fid, Received, r.state, r.mReal, r.message, {}});
    return rows;
}

FriendRequestRow FriendRequestRow::found(const Member &member) {
    return {member.mid,   0, Found, Waiting, member.realname, QStringLiteral("添加对方为好友"),
            member.mobile};
}

FriendRequestRow FriendRequestRow::fromJson(const QJsonObject &json) {
    return {integer(json, "mid"),   integer(json, "fid"), integer(json, "type"),
            integer(json, "state"), text(json, "name"),   text(json, "msg"),
            text(json, "mobile")};
}

QJsonObject FriendRequestRow::toJson() const {
    QJsonObject json{{QStringLiteral("mid"), mid},   {QStringLiteral("fid"), fid},
                     {QStringLiteral("type"), type}, {QStringLiteral("state"), state},
                     {QStringLiteral("name"), name}, {QStringLiteral("msg"), msg}};
    // fromRequests leaves mobile empty in its rows, so they lose nothing when the key is left out.
    if (type == Found)
        json.insert(QStringLiteral("mobile"), mobile);
    return json;
}

QJsonArray FriendRequestRow::toJson(const QList<FriendRequestRow> &rows) {
    QJsonArray list;
    for (const FriendRequestRow &row : rows)
        list.append(row.toJson());
    return list;
}
