#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Which conversation a chat screen shows, read from its opening parameter, and how a message
// into it is addressed (command 2) and recognised (a received record).
struct ChatConversation {
    QString title; // title bar; the partner's name in a one-to-one chat
    bool isGroup = false;
    QString username; // one-to-one: the partner's account name
    int fid = 0;      // group: its id
    QString type;     // group: "class" or "free"
    QString realname; // group: its name

    static ChatConversation fromParam(const QVariant &param);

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
