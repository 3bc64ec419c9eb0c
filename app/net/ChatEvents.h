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
    // One received record newly filed (it carries its guid), for the open chat: each record of
    // a kept list in turn, or one "COMMAND_MESSAGE" record. A copy filed before is not repeated.
    void messageReceived(const QJsonObject &record);
    // The chat server has stored the command of an own message (by the guid of its stored
    // record); ChatSocket::isPending(guid) is false from now on.
    void messageSent(const QString &guid);
    // The chat server did not accept the command of an own message; it is not offered again.
    void messageRefused(const QString &guid);
    // An own message went into the outbox because the connection is down.
    void messageQueued(const QString &guid);
    // The chat connection was lost (an attempt failed or an open one broke) while the keeper
    // runs, or is back: logged in again on a new connection (ChatSocket::isDown()).
    void connectionChanged(bool down);
};
