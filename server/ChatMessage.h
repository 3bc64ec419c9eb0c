#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// One chat message as the chat server delivers it, with the sender stamped by the server.
struct ChatMessage {
    qint64 id = 0; // MsgId, given when the message is stored; 0 before
    int type = 1;  // 1 text, 2 emoticon, 3 picture, 4 album share
    QString content;
    QString senderCode;
    QString senderName;
    qint64 sendTime = 0;
    qint64 group = 0; // 0 for one-to-one
    QString groupName;
    QString groupType;

    // The record as frames carry it, under the field names clients store it by; MsgId only
    // once the message has one.
    QVariantMap toRecord() const;
    // The frame that hands it to a receiver.
    QByteArray frame() const;
};
