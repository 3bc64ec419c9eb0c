#pragma once

#include "ChatIoLoop.h"
#include "ChatMessage.h"
#include "ChatStoreThread.h"
#include "OfflineStore.h"

#include "protocol/ChatRequest.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class ChatDirectory;
class TcpAcceptor;
class ChatSession;

// The chat server: command lines in, length-prefixed AMF3 frames out. Messages are sent
// in the name of the account logged in on the connection. Every message is stored before it
// is forwarded (commits are batched: what arrives within kFlushMs, or while the previous
// batch is written on the store's thread, is stored in one transaction), the sender is told
// once it is stored, and each receiver's copy is kept until that receiver acknowledges it
// (OfflineStore); what is not acknowledged is sent again at its next log-in.
// The sockets are served by I/O threads (ChatIoLoop), which read and decode the lines and
// write the frames; everything else, and every signal, is on the server's own thread.
class ChatServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 3008;
    static constexpr qsizetype kDefaultMaxLineBytes = 1024 * 1024;
    // Frames waiting for a connection that does not read, beyond which it is dropped.
    static constexpr qsizetype kDefaultMaxPendingBytes = 64 * 1024 * 1024;
    static constexpr int kDefaultLoginTimeoutMs = 10 * 1000;
    static constexpr int kDefaultIdleTimeoutMs = 5 * 60 * 1000;
    static constexpr int kDefaultMaxConnectionsPerAddress = 64;
    // Messages stored in one transaction at most.
    static constexpr int kMaxBatch = 2000;
    // Batches given to the store's thread at once at most.
    static constexpr int kMaxInFlight = 2;
    // How long what arrives is gathered for one transaction. With a turn of the event loop
    // only, most commits would carry a message or two once a thousand clients send.
    static constexpr int kFlushMs = 1;
    // How often held copies are looked at for being overdue.
    static constexpr int kHoldCheckMs = 1000;

    // The directory must outlive the server; db is the connection the messages are kept on.
    ChatServer(ChatDirectory &directory, QSqlDatabase db, QObject *parent = nullptr);
    ~ChatServer() override;

    // A few threads for the sockets, leaving a core to the chat logic and one to the store.
    static int defaultIoThreads();
    // Before the first listen(). 0 serves the sockets in this thread's event loop.
    void setIoThreads(int count) { m_ioThreads = count; }

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = kDefaultPort);
    quint16 port() const;
    bool isListening() const;
    // Stores what is accepted, stops listening and drops every connection.
    void close();

    // A connection whose line grows beyond this without its end is dropped.
    void setMaxLineBytes(qsizetype bytes) { m_maxLineBytes = bytes; }
    // A receiver with more than this still to be sent is dropped; its copies stay kept.
    void setMaxPendingBytes(qsizetype bytes) { m_maxPendingBytes = bytes; }
    // For connections made from now on.
    void setLoginTimeout(int msecs) { m_loginTimeoutMs = msecs; }
    void setIdleTimeout(int msecs) { m_idleTimeoutMs = msecs; }
    void setMaxConnectionsPerAddress(int count) { m_maxPerAddress = count; }
    void setAcceptRetryInterval(int msecs);

    int connectionCount() const { return int(m_sessions.size()); }
    bool isOnline(const QString &account) const { return m_online.contains(account); }
    // True while the listener waits for a file handle to become free.
    bool isAcceptPaused() const;
    OfflineStore &offlineStore() { return m_offline; }

    // Stores the accepted messages and acknowledgements now (waiting for their commit), then
    // forwards and answers.
    void flush();

    // Copies (account, MsgId) another node stored: handed to the receivers connected here
    // that still wait for them.
    void deliverAnnounced(const QList<QPair<QString, qint64>> &copies);
    // Every connection logged in gets its kept list again (after announcements may have
    // been missed); what it filed already it drops by MsgId.
    void deliverKeptToAll();

signals:
    void loggedIn(const QString &account);
    // A message was stored, handed to connected receivers' connections and kept for the
    // others (keptOffline: receivers with no connection).
    void messageRouted(int deliveredConnections, int keptOffline);
    // A command or a line was not acted on; reason is for the log.
    void commandIgnored(const QString &reason);
    // Copies were acknowledged by their receiver and are no longer kept.
    void acknowledged(const QString &account, int count);

private:
    struct Accepted {
        QPointer<ChatSession> sender;
        OfflineStore::Incoming incoming;
    };
    // A batch given to the store's thread.
    struct InFlight {
        std::shared_ptr<ChatStoreThread::Job> job;
        QList<QPointer<ChatSession>> senders; // one per message
        QHash<QString, QList<qint64>> acks;
    };

    bool startIo();
    void accept(int fd);
    // Acts on what the I/O threads read, then hands them what that made.
    void takeEvents();
    void submitFrames();
    void handleCommand(ChatSession *session, const QVariantList &params);
    void logIn(ChatSession *session, const protocol::ChatRequest &request);
    void acceptMessage(ChatSession *session, const protocol::ChatRequest &request);
    void acceptAcknowledgement(ChatSession *session, const protocol::ChatRequest &request);
    void scheduleFlush();
    // Hands what was accepted to the store's thread unless a batch is being written; whether
    // there was anything.
    bool startBatch();
    void batchWritten(const std::shared_ptr<ChatStoreThread::Job> &job);
    // Waits for the batches being written and acts on them.
    void settle();
    // The store's half of a batch written or failed (its senders' connections dropped then):
    // whether it was stored.
    bool endBatch(InFlight &done);
    // Forwards a stored batch's messages and tells their senders.
    void deliverBatch(const InFlight &done);
    // Writes the frame unless the receiver has too much unread already (then it is dropped).
    bool hand(ChatSession *receiver, const QByteArray &frame);
    void forward(const QByteArray &frame, const QStringList &targets);
    void deliverKept(ChatSession *session);
    void detach(ChatSession *session);
    void removeSession(ChatSession *session);
    void ignore(ChatSession *session, const QString &reason);
    void refuse(ChatSession *session, const protocol::ChatRequest &request, const QString &reason);

    ChatDirectory &m_directory;
    OfflineStore m_offline;
    // After m_offline: it made the tables this writes to.
    ChatStoreThread m_writer;
    std::deque<InFlight> m_inFlight; // in the order given to the store
    TcpAcceptor *m_listener;
    qsizetype m_maxLineBytes = kDefaultMaxLineBytes;
    qsizetype m_maxPendingBytes = kDefaultMaxPendingBytes;
    int m_loginTimeoutMs = kDefaultLoginTimeoutMs;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_maxPerAddress = kDefaultMaxConnectionsPerAddress;
    int m_ioThreads = defaultIoThreads();
    std::vector<std::unique_ptr<ChatIoLoop>> m_loops;
    std::size_t m_nextLoop = 0;
    quint64 m_lastId = 0;
    bool m_submitPosted = false;
    bool m_takingEvents = false;
    // By id, so in the order they connected.
    QMap<quint64, ChatSession *> m_sessions;
    QHash<QString, QList<ChatSession *>> m_online;
    QHash<QHostAddress, int> m_perAddress;
    QHash<QHostAddress, bool> m_refusedLogged;
    QList<Accepted> m_batch;
    QHash<QString, QList<qint64>> m_acks;
    // MsgIds in the kept list each connection got at its log-in: an announcement that crossed
    // the log-in is not sent again.
    QHash<ChatSession *, QSet<qint64>> m_listed;
    QTimer m_flushTimer;
    QTimer m_holdTimer;
};
