#pragma once

#include "ApiCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Friends, groups and the contacts list.

// One member of a group chat. Class groups list people by name and mobile only; they are
// addressed by their personal names, so username is the name there.
struct GroupMember {
    int mid = 0;
    QString username;
    QString realname;
    QString mobile;

    static GroupMember fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The contacts of a member: the class's people and the member's friends, as sent.
struct ContactLists {
    QJsonArray classContacts; // realname, username, isteach, mobile1..mobile3
    QJsonArray friends;       // mid, realname, username

    static ContactLists fromJson(const QJsonObject &json);
};

class SocialApi {
public:
    // type: "class" or "free". Class group members get positions 1, 2, ... as their mid.
    static ApiCall<ApiList<GroupMember>> getClubCon1(int id, const QString &type);
    static ApiCall<ContactLists> getFirendsList1(int mid);
};
