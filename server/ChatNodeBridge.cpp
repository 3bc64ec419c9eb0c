/*
 * Carries word of stored copies between nodes over PostgreSQL notifications, using two
 * connections. announce() packs copies into text payloads and sends them on the caller's
 * connection; the driver of a second, named connection delivers payloads to onNotification(),
 * which unpacks them and emits announced(). A timer runs check(), which probes both connections
 * and reopens only the listening one.
 */
#include "ChatNodeBridge.h"

#include "ChatLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

// The object's address in the connection name keeps two bridges in one process from sharing a
// listening connection.
ChatNodeBridge::ChatNodeBridge(const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_db(db),
      m_name(QStringLiteral("kidlark-listen-%1").arg(quintptr(this), 0, 16)) {
    // The listening connection hears this node's own announcements too; they carry the
    // backend id of this connection, whichever connection of the node stored them.
    QSqlQuery self(m_db);
    if (self.exec(QStringLiteral("SELECT pg_backend_pid()")) && self.next())
        m_node = self.value(0).toLongLong();
    QSqlDatabase listening = QSqlDatabase::cloneDatabase(db, m_name);
    listening.setConnectOptions(QStringLiteral("application_name=kidlark-listen"));
    // The driver object stays the same when the connection is closed and reopened, so connecting
    // once is enough for later listen() calls.
    connect(listening.driver(), &QSqlDriver::notification, this, &ChatNodeBridge::onNotification);
    m_listening = listen();
    m_check.setInterval(kCheckMs);
    connect(&m_check, &QTimer::timeout, this, &ChatNodeBridge::check);
    m_check.start();
}

bool ChatNodeBridge::listen() {
    QSqlDatabase listening = QSqlDatabase::database(m_name, false);
    if (!listening.isOpen() && !listening.open()) {
        qCWarning(lcChatServer) << "cannot listen for other nodes:" << listening.lastError().text();
        return false;
    }
    QSqlDriver *driver = listening.driver();
    if (driver->subscribeToNotification(QString::fromLatin1(kChannel)))
        return true;
    qCWarning(lcChatServer) << "cannot listen for other nodes:" << driver->lastError().text();
    // Closed so that the next check() starts over with opening and subscribing, instead of keeping
    // an open connection that hears nothing.
    listening.close();
    return false;
}

void ChatNodeBridge::check() {
    // Between two turns of the event loop no transaction is open on it.
    if (QSqlQuery own(m_db); !own.exec(QStringLiteral("SELECT 1"))) {
        qCCritical(lcChatServer).noquote()
            << "lost the connection to the database:" << own.lastError().text();
        // Stopped first, so that the loss is reported once and not at each interval.
        m_check.stop();
        emit databaseLost();
        return;
    }
    if (m_listening) {
        QSqlQuery alive(QSqlDatabase::database(m_name, false));
        if (alive.exec(QStringLiteral("SELECT 1")))
            return;
        qCWarning(lcChatServer) << "lost the connection that listens for other nodes";
        // Lets go of the query's result before its connection is closed. Closing also forgets the
        // subscription, so listen() has to subscribe again.
        alive = QSqlQuery();
        QSqlDatabase::database(m_name, false).close();
        m_listening = false;
    }
    // Also reached when the constructor could not listen, so a first success here emits resumed()
    // as well.
    if ((m_listening = listen())) {
        qCInfo(lcChatServer) << "listening for other nodes again";
        emit resumed();
    }
}

ChatNodeBridge::~ChatNodeBridge() {
    {
        // This handle must be gone before removeDatabase(), which otherwise warns that the
        // connection is still in use; hence the inner block.
        QSqlDatabase listen = QSqlDatabase::database(m_name, false);
        listen.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// For node 7 and the copies ("a b", 12) and ("c", 13) the payload is "7", "12 a%20b" and "13 c" on
// three lines.
QStringList ChatNodeBridge::payloads(qint64 node, const QList<Copy> &copies) {
    // The node's id on the first line, then one copy a line: the MsgId, a space and the
    // account, percent-encoded so that no account can break a line.
    const QString head = QString::number(node);
    QStringList out;
    QString current = head;
    for (const Copy &copy : copies) {
        const QString line = QString::number(copy.second) + QLatin1Char(' ') +
                             QString::fromLatin1(QUrl::toPercentEncoding(copy.first));
        // The 1 is the line break. With 6,990 characters gathered, a line of 10 would make 7,001,
        // so it starts a new payload. The text is all ASCII, so characters count as bytes. The
        // first copy goes in whatever its length, so no payload holds the head alone.
        if (current.size() > head.size() && current.size() + line.size() + 1 > kMaxPayload) {
            out.append(current);
            current = head;
        }
        current += QLatin1Char('\n') + line;
    }
    // No copies give no payloads, and announce() then succeeds without sending anything.
    if (current.size() > head.size())
        out.append(current);
    return out;
}

QList<ChatNodeBridge::Copy> ChatNodeBridge::copiesIn(const QString &payload, qint64 *node) {
    QList<Copy> out;
    const QList<QStringView> lines = QStringView(payload).split(QLatin1Char('\n'));
    bool ok = false;
    *node = lines.isEmpty() ? 0 : lines.first().toLongLong(&ok);
    // Without a readable node id the whole payload is dropped, and node is 0.
    if (!ok)
        return out;
    for (const QStringView line : lines.mid(1)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // Skips a line with no space, or with nothing before it where the MsgId belongs.
        if (space <= 0)
            continue;
        bool valid = false;
        const qint64 id = line.left(space).toLongLong(&valid);
        const QString account =
            QUrl::fromPercentEncoding(line.mid(space + 1).toString().toLatin1());
        if (valid && id > 0 && !account.isEmpty())
            out.append({account, id});
    }
    return out;
}

bool ChatNodeBridge::announce(const QSqlDatabase &db, const QList<Copy> &copies) const {
    QSqlQuery q(db);
    for (const QString &payload : payloads(m_node, copies)) {
        // The NOTIFY statement takes no bound values; the function pg_notify() does.
        q.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
        q.addBindValue(QString::fromLatin1(kChannel));
        q.addBindValue(payload);
        if (!q.exec()) {
            qCWarning(lcChatServer) << "cannot announce to other nodes:" << q.lastError().text();
            // Stops at the first failure: PostgreSQL refuses further statements in a transaction
            // once one has failed.
            return false;
        }
    }
    return true;
}

void ChatNodeBridge::onNotification(const QString &name, QSqlDriver::NotificationSource source,
                                    const QVariant &payload) {
    // SelfSource covers only what the listening connection sent itself. This node announces on
    // other connections, so its own payloads get past this test and are told apart by the node id
    // below.
    if (name != QLatin1String(kChannel) || source == QSqlDriver::SelfSource)
        return;
    qint64 node = 0;
    const QList<Copy> copies = copiesIn(payload.toString(), &node);
    // What this node stored it has handed to its own receivers already.
    if (node != m_node && !copies.isEmpty())
        emit announced(copies);
}
