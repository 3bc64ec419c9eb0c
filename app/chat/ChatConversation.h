#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Which conversation a chat screen shows (the parameter of ChatActivity), and how a message
// into it is addressed (command 2) and recognised (a received record).
struct ChatConversation {
    static constexpr const char *Screen = "ChatActivity";

    QString title; // title bar; the partner's name in a one-to-one chat
    bool isGroup = false;
    QString username; // one-to-one: the partner's account name
    int fid = 0;      // group: its id
    QString type;     // group: "class" or "free"
    QString realname; // group: its name

    static ChatConversation fromParam(const QVariant &param);
    // {title, isGroup, username} one-to-one; {title, isGroup, fid, type, realname} a group.
    QVariantMap toParam() const;
    static ChatConversation oneToOne(const QString &username, const QString &title);
    // A group chat's title bar reads "(群聊)" and the group's name.
    static ChatConversation group(int fid, const QString &type, const QString &name);

    // The key of the group's member list in DataManager::groupData.
    static QString memberKey(int fid) { return QString::number(fid); }
    // One-to-one: the partner; group: the members' usernames joined by "," ("" without a list).
    QString receivers() const;
    // 2, type, content, receivers, group id, group name, group type.
    QVariantList command(int type, const QString &content) const;
    // The record belongs here (by Group, else by SenderCode).
    bool holds(const QJsonObject &record) const;
    bool operator==(const ChatConversation &other) const = default;
};
