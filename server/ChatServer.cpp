#include "ChatServer.h"

#include "ChatDirectory.h"
#include "ChatLog.h"
#include "ChatSession.h"

#include "protocol/FrameReader.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <optional>

namespace {

enum Command { LogIn = 1, Message = 2 };

// Clients encode whole numbers as AMF3 integers, larger ones as doubles; text that merely
// looks like a number is not a number here.
std::optional<qint64> wholeNumber(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> text(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QStringList splitReceivers(const QString &receivers) {
    QStringList out;
    for (const QString &part : receivers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString r = part.trimmed();
        if (!r.isEmpty() && !out.contains(r))
            out.append(r);
    }
    return out;
}

const QString kCommandMessage = QStringLiteral("COMMAND_MESSAGE");

// The client's frame reader gives up on bodies above its limit, so a long backlog of kept
// messages goes out as several lists.
constexpr qsizetype kKeptListBudget = protocol::kMaxFrameBytes / 4;

} // namespace

ChatServer::ChatServer(ChatDirectory &directory, QSqlDatabase db, QObject *parent)
    : QObject(parent), m_directory(directory), m_offline(std::move(db)),
      m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &ChatServer::acceptPending);
}

ChatServer::~ChatServer() {
    close();
}

bool ChatServer::listen(const QHostAddress &address, quint16 port) {
    if (!m_server->listen(address, port)) {
        qCWarning(lcChatServer) << "chat server cannot listen on" << address.toString() << port
                                << m_server->errorString();
        return false;
    }
    qCInfo(lcChatServer) << "chat server listening on" << address.toString() << this->port();
    return true;
}

quint16 ChatServer::port() const {
    return m_server->serverPort();
}

bool ChatServer::isListening() const {
    return m_server->isListening();
}

void ChatServer::close() {
    m_server->close();
    const QList<ChatSession *> sessions = m_sessions;
    for (ChatSession *s : sessions)
        s->disconnectFromPeer();
}

void ChatServer::acceptPending() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *session = new ChatSession(socket, m_maxLineBytes, this);
        m_sessions.append(session);
        connect(session, &ChatSession::commandReceived, this, &ChatServer::handleCommand);
        connect(session, &ChatSession::lineRejected, this,
                [this](ChatSession *s, const QString &error) {
                    ignore(s, QStringLiteral("undecodable line: ") + error);
                });
        connect(session, &ChatSession::closed, this, &ChatServer::removeSession);
    }
}

void ChatServer::handleCommand(ChatSession *session, const QVariantList &params) {
    const std::optional<qint64> code = params.isEmpty() ? std::nullopt : wholeNumber(params[0]);
    if (code == LogIn)
        logIn(session, params);
    else if (code == Message)
        sendMessage(session, params);
    else
        ignore(session, QStringLiteral("unknown command"));
}

void ChatServer::logIn(ChatSession *session, const QVariantList &params) {
    // 1, account name, personal name. The command carries no credential, so all the
    // server can check is that the account exists; the name is taken from the directory.
    const std::optional<QString> account = params.size() >= 2 ? text(params[1]) : std::nullopt;
    if (!account || account->isEmpty()) {
        ignore(session, QStringLiteral("log-in without an account name"));
        return;
    }
    const std::optional<QString> name = m_directory.realName(*account);
    if (!name) {
        ignore(session, QStringLiteral("log-in for an unknown account"));
        return;
    }
    if (session->account() == *account)
        return;
    detach(session);
    session->setLogin(*account, *name);
    m_online[*account].append(session);
    qCInfo(lcChatServer) << "chat log-in" << *account << "from" << session->peer();
    deliverKept(session);
    emit loggedIn(*account);
}

void ChatServer::sendMessage(ChatSession *session, const QVariantList &params) {
    if (!session->isLoggedIn()) {
        ignore(session, QStringLiteral("message before log-in"));
        return;
    }
    // 2, Type, Content, receivers, group id, group name, group type.
    if (params.size() < 5) {
        ignore(session, QStringLiteral("message with too few fields"));
        return;
    }
    const std::optional<qint64> type = wholeNumber(params[1]);
    const std::optional<QString> content = text(params[2]);
    const std::optional<QString> receivers = text(params[3]);
    const std::optional<qint64> groupId = wholeNumber(params[4]);
    if (!type || *type < 1 || *type > 4 || !content || !receivers || !groupId) {
        ignore(session, QStringLiteral("message with malformed fields"));
        return;
    }
    // A line is compressed: its text may inflate far beyond the line, and a frame the
    // receiver's reader cannot take would cost it the connection.
    if (content->size() > m_maxLineBytes) {
        ignore(session, QStringLiteral("message text too long"));
        return;
    }

    ChatMessage message;
    message.type = int(*type);
    message.content = *content;
    message.senderCode = session->account();
    message.senderName = session->realName();
    message.sendTime = QDateTime::currentSecsSinceEpoch();

    QStringList targets;
    if (*groupId > 0) {
        const std::optional<ChatGroup> group = m_directory.group(*groupId);
        if (!group || !group->hasAccount(session->account())) {
            ignore(session, QStringLiteral("message into a group the sender is not in"));
            return;
        }
        // Name and type come from the group itself, not from what the client says.
        message.group = group->id;
        message.groupName = group->title;
        message.groupType = group->type;
        targets = group->accountsFor(splitReceivers(*receivers));
    } else {
        for (const QString &r : splitReceivers(*receivers)) {
            if (m_directory.realName(r))
                targets.append(r);
        }
    }
    // The sender keeps an own copy; echoing it back would file it as received.
    targets.removeAll(session->account());

    const QByteArray frame = protocol::encodeFrame(QVariantMap{
        {QStringLiteral("CommandName"), kCommandMessage},
        {QStringLiteral("Body"), message.toRecord()},
    });
    int delivered = 0;
    int kept = 0;
    for (const QString &account : std::as_const(targets)) {
        // A copy: dropping a connection takes it out of the online list.
        const QList<ChatSession *> receivers = m_online.value(account);
        bool reached = false;
        for (ChatSession *receiver : receivers) {
            // A peer that never reads would make the server hold every frame for it.
            if (receiver->pendingBytes() + frame.size() > m_maxPendingBytes) {
                qCWarning(lcChatServer) << "connection of" << account << "from" << receiver->peer()
                                        << "does not read - dropping it";
                receiver->disconnectFromPeer();
                continue;
            }
            receiver->write(frame);
            ++delivered;
            reached = true;
        }
        if (!reached && m_offline.keep(account, message))
            ++kept;
    }
    emit messageRouted(delivered, kept);
}

void ChatServer::deliverKept(ChatSession *session) {
    const QList<ChatMessage> kept = m_offline.take(session->account());
    if (kept.isEmpty())
        return;
    QVariantList body;
    qsizetype estimate = 0;
    const auto flush = [&] {
        session->write(protocol::encodeFrame(QVariantMap{
            {QStringLiteral("ActionCode"), 1},
            {QStringLiteral("Body"), body},
        }));
        body.clear();
        estimate = 0;
    };
    for (const ChatMessage &m : kept) {
        const qsizetype size = 3 * (m.content.size() + m.senderName.size() + m.groupName.size() +
                                    m.senderCode.size()) +
                               128;
        if (!body.isEmpty() && estimate + size > kKeptListBudget)
            flush();
        body.append(m.toRecord());
        estimate += size;
    }
    flush();
    qCInfo(lcChatServer) << "delivered" << kept.size() << "kept messages to" << session->account();
}

void ChatServer::detach(ChatSession *session) {
    if (!session->isLoggedIn())
        return;
    const auto it = m_online.find(session->account());
    if (it != m_online.end()) {
        it->removeAll(session);
        if (it->isEmpty())
            m_online.erase(it);
    }
    session->setLogin({}, {});
}

void ChatServer::removeSession(ChatSession *session) {
    detach(session);
    m_sessions.removeAll(session);
    session->deleteLater();
}

void ChatServer::ignore(ChatSession *session, const QString &reason) {
    qCWarning(lcChatServer).noquote() << "ignored from" << session->peer() << ":" << reason;
    emit commandIgnored(reason);
}
