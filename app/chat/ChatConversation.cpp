/*
 * Holds a chat partner or a group as one value and derives from it what a screen and the chat
 * connection need. The value travels to a screen as the map from toParam and is read back by
 * fromParam. For sending, command lists the message with the addressees from receivers; for
 * receiving, holds tests a record against it. In these isGroup decides which fields count, so it
 * must agree with the fields that are filled.
 */
#include "ChatConversation.h"

#include "net/ChatSocket.h"
#include "shell/DataManager.h"

#include <QJsonArray>
#include <QStringList>

ChatConversation ChatConversation::fromParam(const QVariant &param) {
    // A missing key reads as an empty string, 0 or false, so a map without isGroup gives a
    // one-to-one chat.
    const QVariantMap p = param.toMap();
    ChatConversation c;
    c.title = p.value(QStringLiteral("title")).toString();
    c.isGroup = p.value(QStringLiteral("isGroup")).toBool();
    c.username = p.value(QStringLiteral("username")).toString();
    c.fid = p.value(QStringLiteral("fid")).toInt();
    c.type = p.value(QStringLiteral("type")).toString();
    c.realname = p.value(QStringLiteral("realname")).toString();
    return c;
}

QVariantMap ChatConversation::toParam() const {
    if (!isGroup)
        return {{QStringLiteral("title"), title},
                {QStringLiteral("isGroup"), false},
                {QStringLiteral("username"), username}};
    return {{QStringLiteral("title"), title},
            {QStringLiteral("isGroup"), true},
            {QStringLiteral("fid"), fid},
            {QStringLiteral("type"), type},
            {QStringLiteral("realname"), realname}};
}

ChatConversation ChatConversation::oneToOne(const QString &username, const QString &title) {
    ChatConversation c;
    c.title = title;
    c.username = username;
    return c;
}

ChatConversation ChatConversation::group(int fid, const QString &type, const QString &name) {
    ChatConversation c;
    c.title = QStringLiteral("(群聊)") + name;
    c.isGroup = true;
    c.fid = fid;
    c.type = type;
    c.realname = name;
    return c;
}

QString ChatConversation::receivers() const {
    if (!isGroup)
        return username;
    QStringList names;
    for (const QJsonValue &member : DataManager::groupData().value(memberKey(fid)))
        names << member.toObject().value(QStringLiteral("username")).toVariant().toString();
    return names.join(QLatin1Char(','));
}

QVariantList ChatConversation::command(int type, const QString &content) const {
    // The plain type is the message's kind, this->type the group's. Both branches give seven
    // entries, so the positions stay fixed.
    if (isGroup)
        return {ChatSocket::CommandMessage, type, content, receivers(), fid, realname, this->type};
    return {ChatSocket::CommandMessage, type, content, receivers(), 0, QString(), QString()};
}

bool ChatConversation::holds(const QJsonObject &record) const {
    // Going through QVariant accepts a number as well as numeric text; a missing Group gives 0 and
    // falls through to the sender test.
    const double group = record.value(QStringLiteral("Group")).toVariant().toDouble();
    if (group > 0)
        return isGroup && group == fid;
    // Without the empty test, a record lacking SenderCode would match a conversation that has no
    // username.
    return !isGroup && !username.isEmpty() &&
           record.value(QStringLiteral("SenderCode")).toString() == username;
}
