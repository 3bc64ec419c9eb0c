#pragma once

#include "ApiCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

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

// One group chat of the user's group list; type tells which part of the list it came from.
struct GroupChat {
    int id = 0;
    QString title;
    QString type; // "class" or "free"

    static GroupChat fromJson(const QJsonObject &json);
    // id, title and type: the group list's row and the group page's parameter.
    QJsonObject toJson() const;
};

// The user's group chats: the class groups (which nobody joins or leaves) and the free ones.
struct GroupLists {
    QList<GroupChat> classGroups;
    QList<GroupChat> freeGroups;

    static GroupLists fromJson(const QJsonObject &json);
};

// One friend request. In the requests the user sent, fReal names the person asked; in those
// received, mReal names who asks.
struct FriendRequest {
    int mid = 0;     // who asks
    int fid = 0;     // who is asked
    int state = 0;   // 0 waiting, 1 accepted, 2 refused
    QString fReal;   // "f_real"
    QString mReal;   // "m_real"
    QString message; // the request's text

    static FriendRequest fromJson(const QJsonObject &json);
};

// The user's friend requests (getIsfdCon), newest first.
struct FriendRequests {
    QList<FriendRequest> sent;     // "m_info"
    QList<FriendRequest> received; // "f_info"

    static FriendRequests fromJson(const QJsonObject &json);
};

class SocialApi {
public:
    enum RequestAnswer { Accept = 1, Refuse = 2 };

    static ApiCall<GroupLists> getClubList1(int mid);
    // type: "class" or "free". Class group members get positions 1, 2, ... as their mid.
    static ApiCall<ApiList<GroupMember>> getClubCon1(int id, const QString &type);
    // A new free group with the user in it.
    static ApiCall<ApiDone> addClubCon(int mid, const QString &title);
    static ApiCall<ApiDone> exitClubCon(int mid, int id);
    // Adds members to the group id: friends by member id, class contacts by their numbers
    // (all three of each, empty ones too).
    static ApiCall<ApiDone> setClubCon(int mid, const QList<int> &fids, int id,
                                       const QStringList &mobiles);
    static ApiCall<FriendRequests> getIsfdCon(int mid);
    // Asks the member fid to be the user's friend.
    static ApiCall<ApiDone> addIsfdCon(int mid, int fid, const QString &message);
    // mid and fid as in the request answered.
    static ApiCall<ApiDone> setIsfdCon(int mid, int fid, RequestAnswer answer);
    static ApiCall<ApiDone> addFirendsCon(int mid, int fid);
    static ApiCall<ApiDone> delFirendsCon(int mid, int fid);
    static ApiCall<ContactLists> getFirendsList1(int mid);

    // Each value followed by ",", empty values included: "5,9," (setClubCon's fid and mobile).
    static QString commaList(const QStringList &values);
};
