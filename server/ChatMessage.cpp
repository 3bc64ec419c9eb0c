#include "ChatMessage.h"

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
    return protocol::encodeFrame(QVariantMap{
        {QStringLiteral("CommandName"), QString(protocol::chat::CommandNameMessage)},
        {QStringLiteral("Body"), toRecord()},
    });
}
