#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

struct FriendRequests;
struct Member;

// One row of the friend-request list, and the parameter of the screens a row leads to
// (NewFriendAdd1Activity, NewFriendAdd2Activity, NewFriendAcceptActivity).
struct FriendRequestRow {
    enum Type { Sent = 1, Received = 2, Found = 3 };
    enum State { Waiting = 0, Accepted = 1, Refused = 2 };

    int mid = 0; // who asks; in a search result, the member found
    int fid = 0; // who is asked; 0 in a search result
    int type = Sent;
    int state = Waiting;
    QString name;   // the other person
    QString msg;    // the row's second line
    QString mobile; // search results only

    // The requests the user sent, then those received, in answer order.
    static QList<FriendRequestRow> fromRequests(const FriendRequests &requests);
    // The member a search by number found.
    static FriendRequestRow found(const Member &member);

    static FriendRequestRow fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static QJsonArray toJson(const QList<FriendRequestRow> &rows);

    static FriendRequestRow fromParam(const QVariant &param) {
        return fromJson(QJsonObject::fromVariantMap(param.toMap()));
    }
    QVariantMap toParam() const { return toJson().toVariantMap(); }
    bool operator==(const FriendRequestRow &) const = default;
};
