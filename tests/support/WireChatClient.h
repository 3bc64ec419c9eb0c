#pragma once

#include "protocol/FrameReader.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QVariantList>
#include <memory>

// A chat user on a plain socket that keeps the rules a client of this server keeps: it files
// each MsgId once and acknowledges what it gets, holds its own messages until the server says
// they are stored and offers them again on every new connection. It counts what it receives,
// so that a test can say what was lost and what came twice.
class WireChatClient : public QObject {
    Q_OBJECT
public:
    explicit WireChatClient(const QString &account);
    ~WireChatClient() override;

    // The session its log-ins prove (ServerProcess::tokenOf).
    void setToken(const QString &token) { m_token = token; }

    // A new connection (from the given local address, when set) that logs in and then offers
    // the unanswered messages again.
    void connectTo(quint16 port, const QHostAddress &from = {});
    // Drops the connection at once, as a reset does.
    void abort();
    bool isConnected() const;
    // true: the log-in goes out and the connection is dropped right after it.
    bool resetAfterLogIn = false;
    // false: nothing more is read, so that the server's frames pile up.
    void setReading(bool reading);
    bool acknowledges = true;

    // A one-to-one text with a fresh guid: written now when connected, kept until stored.
    void send(const QString &text, const QString &to);
    // The same into a group, for the members listed (accounts, or names in a class group).
    void sendToGroup(const QString &text, qint64 group, const QStringList &receivers);

    // Every distinct message filed, by MsgId, in arrival order.
    QStringList contents() const { return m_contents; }
    int filed() const { return int(m_contents.size()); }
    // Copies whose MsgId was filed before (dropped, as the application drops them).
    int repeatedCopies() const { return m_repeated; }
    // Texts that came under more than one MsgId: stored twice by the server.
    int storedTwice() const;
    int unanswered() const { return int(m_outbox.size()); }
    int storedAnswers() const { return m_stored; }
    int disconnects() const { return m_disconnects; }

signals:
    void changed();

private:
    void onConnected();
    void onReadyRead();
    void write(const QVariantList &params);

    struct Own {
        QString guid;
        QVariantList params;
    };

    QString m_account;
    QString m_token;
    std::unique_ptr<QTcpSocket> m_socket;
    protocol::FrameReader m_reader;
    bool m_reading = true;
    QList<Own> m_outbox;
    QSet<QString> m_filedIds;
    QStringList m_contents;
    QHash<QString, QSet<qint64>> m_idsByContent;
    int m_repeated = 0;
    int m_stored = 0;
    int m_disconnects = 0;
    int m_serial = 0;
};
