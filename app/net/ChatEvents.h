#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// What the chat connection tells the screens. One instance lives in the application object;
// the message feed and the chat screen connect to it when they are built:
//
//     auto &events = ChatEvents::instance();
//     QObject::connect(&events, &ChatEvents::historyChanged, feed, [feed] { feed->bind(); });
//     QObject::connect(&events, &ChatEvents::messageReceived, chat,
//                      [chat](const QJsonObject &record) { chat->updateMsg(record); });
//     QObject::connect(&events, &ChatEvents::messageSent, chat,
//                      [chat](const QString &guid) { chat->markSent(guid); });
class ChatEvents : public QObject {
    Q_OBJECT

public:
    static ChatEvents &instance();

signals:
    // Received records were filed into the chat history: redraw the feed.
    void historyChanged();
    // One "COMMAND_MESSAGE" record, already filed (it carries its guid), for the open chat.
    void messageReceived(const QJsonObject &record);
    // The command of an own message (by the guid of its stored record) has been written to
    // the chat server's connection; ChatSocket::isPending(guid) is false from now on.
    void messageSent(const QString &guid);
    // An own message went into the outbox because the connection is down.
    void messageQueued(const QString &guid);
};
