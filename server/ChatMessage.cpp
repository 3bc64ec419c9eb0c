/*
 * Turns a chat message into what clients receive, in two forms. toRecord() builds a map, which
 * ChatServer collects into lists of kept messages; frame() encodes a complete frame for one
 * message without building that map. Both spell out the same fields by hand, so a field added or
 * renamed in one has to change in the other too.
 */
#include "ChatMessage.h"

#include "protocol/Amf3Encoder.h"
#include "protocol/ChatCodes.h"
#include "protocol/FrameReader.h"

QVariantMap ChatMessage::toRecord() const {
    QVariantMap record{
        {QStringLiteral("Type"), type},
        {QStringLiteral("Content"), content},
        {QStringLiteral("SenderCode"), senderCode},
        {QStringLiteral("SenderName"), senderName},
        {QStringLiteral("SendTime"), sendTime},
        {QStringLiteral("Group"), group},
        {QStringLiteral("GroupName"), groupName},
        {QStringLiteral("GroupType"), groupType},
        {QStringLiteral("IsMy"), false},
    };
    if (id > 0)
        record.insert(QStringLiteral("MsgId"), id);
    return record;
}

QByteArray ChatMessage::frame() const {
    // The map of toRecord() under CommandName, written straight: members in key order.
    protocol::Amf3Encoder out;
    const auto text = [&out](const QString &key, const QString &value) {
        out.writeKey(key);
        out.writeText(value);
    };
    const auto number = [&out](const QString &key, qint64 value) {
        out.writeKey(key);
        out.writeNumber(value);
    };
    // QVariantMap sorts its keys, so a new field goes in at its sorted place to keep the order a
    // map would give.
    out.beginObject();
    out.writeKey(QStringLiteral("Body"));
    out.beginObject();
    text(QStringLiteral("Content"), content);
    number(QStringLiteral("Group"), group);
    text(QStringLiteral("GroupName"), groupName);
    text(QStringLiteral("GroupType"), groupType);
    out.writeKey(QStringLiteral("IsMy"));
    out.writeBool(false);
    // MsgId sorts between IsMy and SendTime, hence the test here; toRecord() can insert it last
    // because the map sorts itself.
    if (id > 0)
        number(QStringLiteral("MsgId"), id);
    number(QStringLiteral("SendTime"), sendTime);
    text(QStringLiteral("SenderCode"), senderCode);
    text(QStringLiteral("SenderName"), senderName);
    number(QStringLiteral("Type"), type);
    out.endObject();
    text(QStringLiteral("CommandName"), QString(protocol::chat::CommandNameMessage));
    out.endObject();
    return protocol::encodeFrameBody(out.take());
}
