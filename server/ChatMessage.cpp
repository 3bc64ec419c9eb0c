#include "ChatMessage.h"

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
