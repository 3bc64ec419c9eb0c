#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QTimer>

// Chat between nodes sharing one PostgreSQL database. The node that stores a message announces
// each receiver's copy with NOTIFY (receiver and MsgId, nothing else) in the transaction that
// stores it, so the announcement goes out only once the copy is there; every node listens on
// a connection of its own and hands the copies to the receivers connected to it.
class ChatNodeBridge : public QObject {
    Q_OBJECT
public:
    // A receiver's copy: account and MsgId.
    using Copy = QPair<QString, qint64>;

    static constexpr const char *kChannel = "kidlark_chat";
    // NOTIFY takes up to 8,000 bytes; copies are sent in pieces below that.
    static constexpr qsizetype kMaxPayload = 7000;

    // How often the connections are checked: the listening one is opened again when it broke;
    // when the node's own one broke, databaseLost() is emitted.
    static constexpr int kCheckMs = 5000;

    // db is the connection this node stores messages on; the bridge listens on a copy of
    // its settings. isListening() says whether it could.
    explicit ChatNodeBridge(const QSqlDatabase &db, QObject *parent = nullptr);
    ~ChatNodeBridge() override;

    bool isListening() const { return m_listening; }
    void setCheckInterval(int msecs) { m_check.setInterval(msecs); }

    // Inside the storing transaction on db, a connection of this node: announces the copies
    // to the other nodes.
    bool announce(const QSqlDatabase &db, const QList<Copy> &copies) const;

    // The payloads that carry the copies from the node (its connection's backend id), and
    // back; what cannot be read is skipped.
    static QStringList payloads(qint64 node, const QList<Copy> &copies);
    static QList<Copy> copiesIn(const QString &payload, qint64 *node);

signals:
    // Copies announced by another node.
    void announced(const QList<ChatNodeBridge::Copy> &copies);
    // Listening again after the connection broke: what was announced meanwhile is unheard.
    void resumed();
    // The node's own connection broke: nothing it does can be stored any more.
    void databaseLost();

private:
    bool listen();
    void check();
    void onNotification(const QString &name, QSqlDriver::NotificationSource source,
                        const QVariant &payload);

    QSqlDatabase m_db;
    qint64 m_node = 0;
    QString m_name;
    bool m_listening = false;
    QTimer m_check;
};
