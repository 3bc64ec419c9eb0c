#pragma once

#include "ChatMessage.h"
#include "OfflineStore.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class ChatDirectory;
class ChatSession;
class QTcpServer;

// The chat server: command lines in, length-prefixed AMF3 frames out. Messages are sent
// in the name of the account logged in on the connection; receivers that are not connected
// get them after their next log-in, kept in SQLite meanwhile.
class ChatServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 3008;
    static constexpr qsizetype kDefaultMaxLineBytes = 1024 * 1024;
    // Frames waiting for a connection that does not read, beyond which it is dropped.
    static constexpr qsizetype kDefaultMaxPendingBytes = 64 * 1024 * 1024;

    // The directory must outlive the server; db is the connection the offline messages
    // are kept on.
    ChatServer(ChatDirectory &directory, QSqlDatabase db, QObject *parent = nullptr);
    ~ChatServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = kDefaultPort);
    quint16 port() const;
    bool isListening() const;
    // Stops listening and drops every connection.
    void close();

    // A connection whose line grows beyond this without its end is dropped.
    void setMaxLineBytes(qsizetype bytes) { m_maxLineBytes = bytes; }
    // A receiver with more than this still to be sent is dropped; what it misses is kept.
    void setMaxPendingBytes(qsizetype bytes) { m_maxPendingBytes = bytes; }
    int connectionCount() const { return int(m_sessions.size()); }
    bool isOnline(const QString &account) const { return m_online.contains(account); }
    OfflineStore &offlineStore() { return m_offline; }

signals:
    void loggedIn(const QString &account);
    // A message was handed to connected receivers' connections and kept for offline ones.
    void messageRouted(int deliveredConnections, int keptOffline);
    // A command or a line was not acted on; reason is for the log.
    void commandIgnored(const QString &reason);

private:
    void acceptPending();
    void handleCommand(ChatSession *session, const QVariantList &params);
    void logIn(ChatSession *session, const QVariantList &params);
    void sendMessage(ChatSession *session, const QVariantList &params);
    void deliverKept(ChatSession *session);
    void detach(ChatSession *session);
    void removeSession(ChatSession *session);
    void ignore(ChatSession *session, const QString &reason);

    ChatDirectory &m_directory;
    OfflineStore m_offline;
    QTcpServer *m_server;
    qsizetype m_maxLineBytes = kDefaultMaxLineBytes;
    qsizetype m_maxPendingBytes = kDefaultMaxPendingBytes;
    QList<ChatSession *> m_sessions;
    QHash<QString, QList<ChatSession *>> m_online;
};
