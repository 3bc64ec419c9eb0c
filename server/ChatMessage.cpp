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
    out.beginObject();
    out.writeKey(QStringLiteral("Body"));
    out.beginObject();
    out.writeKey(QStringLiteral("Content"));
    out.writeText(content);
    out.writeKey(QStringLiteral("Group"));
    out.writeNumber(group);
    out.writeKey(QStringLiteral("GroupName"));
    out.writeText(groupName);
    out.writeKey(QStringLiteral("GroupType"));
    out.writeText(groupType);
    out.writeKey(QStringLiteral("IsMy"));
    out.writeBool(false);
    if (id > 0) {
        out.writeKey(QStringLiteral("MsgId"));
        out.writeNumber(id);
    }
    out.writeKey(QStringLiteral("SendTime"));
    out.writeNumber(sendTime);
    out.writeKey(QStringLiteral("SenderCode"));
    out.writeText(senderCode);
    out.writeKey(QStringLiteral("SenderName"));
    out.writeText(senderName);
    out.writeKey(QStringLiteral("Type"));
    out.writeNumber(type);
    out.endObject();
    out.writeKey(QStringLiteral("CommandName"));
    out.writeText(QString(protocol::chat::CommandNameMessage));
    out.endObject();
    return protocol::encodeFrameBody(out.take());
}
