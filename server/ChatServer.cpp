#include "ChatServer.h"

#include "ChatDirectory.h"
#include "ChatLog.h"
#include "ChatSession.h"
#include "TcpAcceptor.h"

#include "protocol/ChatCodes.h"
#include "protocol/FrameReader.h"

#include <QDateTime>

#include <QScopedValueRollback>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using protocol::ChatRequest;
namespace chat = protocol::chat;

QStringList splitReceivers(const QString &receivers) {
    QStringList out;
    for (const QString &part : receivers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString r = part.trimmed();
        if (!r.isEmpty() && !out.contains(r))
            out.append(r);
    }
    return out;
}

QByteArray actionFrame(chat::Action code, const QVariant &body) {
    return protocol::encodeFrame(QVariantMap{
        {QStringLiteral("ActionCode"), int(code)},
        {QStringLiteral("Body"), body},
    });
}

// The guid of a message command that did not pass, when one can be read, so that its sender
// stops offering it.
QString guidOf(const QVariantList &params) {
    if (params.size() < 8 || params[0].metaType().id() != QMetaType::Int ||
        params[0].toInt() != chat::CommandMessage ||
        params[7].metaType().id() != QMetaType::QString)
        return {};
    const QString guid = params[7].toString();
    return guid.size() <= ChatRequest::kMaxGuidChars ? guid : QString();
}

// The client's frame reader gives up on bodies above its limit, so a long backlog of kept
// messages goes out as several lists.
constexpr qsizetype kKeptListBudget = protocol::kMaxFrameBytes / 4;

} // namespace

ChatServer::ChatServer(ChatDirectory &directory, QSqlDatabase db, QObject *parent)
    : QObject(parent), m_directory(directory), m_offline(db), m_writer(db, m_offline.guidIndex()),
      m_listener(new TcpAcceptor(QStringLiteral("chat server"), lcChatServer, this)) {
    m_listener->setHandsOverHandles(true);
    connect(m_listener, &TcpAcceptor::handleAccepted, this, &ChatServer::accept);
    connect(&m_writer, &ChatStoreThread::written, this, &ChatServer::batchWritten);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    m_flushTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flushTimer, &QTimer::timeout, this, &ChatServer::startBatch);
    m_holdTimer.setInterval(kHoldCheckMs);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (m_offline.writeOverdue(QDateTime::currentMSecsSinceEpoch()))
            scheduleFlush();
    });
    m_holdTimer.start();
}

ChatServer::~ChatServer() {
    close();
    // Their threads stop, and what they still hold is closed, before the sessions go.
    m_loops.clear();
}

int ChatServer::defaultIoThreads() {
    return std::clamp(QThread::idealThreadCount() - 2, 1, 4);
}

bool ChatServer::startIo() {
    if (!m_loops.empty())
        return true;
    const int loops = std::max(1, m_ioThreads);
    const auto mode = m_ioThreads > 0 ? ChatIoLoop::Mode::Thread : ChatIoLoop::Mode::Inline;
    for (int i = 0; i < loops; ++i) {
        // Called on the loop's thread: one queued call per batch of events. In this thread's
        // own loop they are acted on at once, in the order they happened, as sockets read here.
        auto loop = std::make_unique<ChatIoLoop>(mode, [this, mode] {
            if (mode == ChatIoLoop::Mode::Inline && !m_takingEvents)
                takeEvents();
            else
                QMetaObject::invokeMethod(this, &ChatServer::takeEvents, Qt::QueuedConnection);
        });
        if (!loop->isValid()) {
            m_loops.clear();
            return false;
        }
        loop->setStagedHandler([this] {
            if (m_submitPosted)
                return;
            m_submitPosted = true;
            QMetaObject::invokeMethod(this, &ChatServer::submitFrames, Qt::QueuedConnection);
        });
        m_loops.push_back(std::move(loop));
    }
    return true;
}

bool ChatServer::listen(const QHostAddress &address, quint16 port) {
    if (!startIo()) {
        qCWarning(lcChatServer) << "chat server cannot start its I/O threads";
        return false;
    }
    if (!m_listener->listen(address, port)) {
        qCWarning(lcChatServer) << "chat server cannot listen on" << address.toString() << port
                                << m_listener->errorString();
        return false;
    }
    qCInfo(lcChatServer) << "chat server listening on" << address.toString() << this->port();
    return true;
}

quint16 ChatServer::port() const {
    return m_listener->port();
}

bool ChatServer::isListening() const {
    return m_listener->isListening();
}

bool ChatServer::isAcceptPaused() const {
    return m_listener->isPaused();
}

void ChatServer::setAcceptRetryInterval(int msecs) {
    m_listener->setRetryInterval(msecs);
}

void ChatServer::close() {
    // What the I/O threads read already is acted on as if it had been read here (an
    // acknowledgement, say), unless it is one of those that closes.
    if (!m_takingEvents)
        takeEvents();
    // What receivers have not acknowledged is written as rows, for their next log-in: also
    // the copies of the batch being written.
    settle();
    m_offline.writeOverdue(std::numeric_limits<qint64>::max());
    flush();
    m_listener->close();
    const QList<ChatSession *> sessions = m_sessions.values();
    for (ChatSession *s : sessions)
        s->disconnectFromPeer();
    submitFrames();
}

void ChatServer::accept(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 || m_loops.empty()) {
        ::close(fd);
        return;
    }
    QHostAddress address(reinterpret_cast<const sockaddr *>(&peer));
    const quint16 peerPort =
        ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port
                                         : reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    if (m_perAddress.value(address) >= m_maxPerAddress) {
        // Logged once until the address is below its share again.
        if (!m_refusedLogged.value(address)) {
            m_refusedLogged.insert(address, true);
            qCWarning(lcChatServer).noquote() << "refusing chat connections from"
                                              << address.toString() << "beyond" << m_maxPerAddress;
        }
        ::close(fd);
        return;
    }
    ++m_perAddress[address];
    // Round robin over the I/O threads.
    ChatIoLoop &loop = *m_loops[m_nextLoop++ % m_loops.size()];
    const quint64 id = ++m_lastId;
    auto shared = std::make_shared<ChatIoLoop::Shared>();
    auto *session = new ChatSession(id, loop, shared, address, peerPort, m_loginTimeoutMs,
                                    m_idleTimeoutMs, this);
    m_sessions.insert(id, session);
    connect(session, &ChatSession::closed, this, &ChatServer::removeSession);
    loop.add(id, fd, m_maxLineBytes, std::move(shared));
}

void ChatServer::takeEvents() {
    const QScopedValueRollback taking(m_takingEvents, true);
    bool freed = false;
    for (const auto &loop : m_loops) {
        const std::vector<ChatIoLoop::Event> events = loop->takeEvents();
        for (const ChatIoLoop::Event &ev : events) {
            if (ev.kind == ChatIoLoop::Event::Closed)
                freed = true;
            // Gone meanwhile (dropped, or the server closed): what it sent is not acted on.
            ChatSession *session = m_sessions.value(ev.id);
            if (!session)
                continue;
            switch (ev.kind) {
            case ChatIoLoop::Event::Command:
                handleCommand(session, ev.params);
                break;
            case ChatIoLoop::Event::Rejected:
                ignore(session, QStringLiteral("undecodable line: ") + ev.error);
                break;
            case ChatIoLoop::Event::Closed:
                if (!ev.error.isEmpty())
                    qCWarning(lcChatServer).noquote()
                        << ev.error << "from" << session->peer() << "- dropping the connection";
                session->peerClosed();
                break;
            }
        }
    }
    if (freed)
        m_listener->handleFreed();
    submitFrames();
}

void ChatServer::submitFrames() {
    m_submitPosted = false;
    for (const auto &loop : m_loops)
        loop->submit();
}

void ChatServer::handleCommand(ChatSession *session, const QVariantList &params) {
    const protocol::Result<ChatRequest> request = ChatRequest::fromParams(params, m_maxLineBytes);
    if (!request) {
        ignore(session, request.error());
        if (const QString guid = guidOf(params); !guid.isEmpty() && session->isLoggedIn())
            session->write(protocol::encodeActionFrame(chat::ActionRefused, {guid}));
        return;
    }
    switch (request->command) {
    case chat::CommandLogIn:
        logIn(session, *request);
        break;
    case chat::CommandMessage:
        acceptMessage(session, *request);
        break;
    case chat::CommandAcknowledge:
        acceptAcknowledgement(session, *request);
        break;
    }
}

void ChatServer::logIn(ChatSession *session, const ChatRequest &request) {
    // Only the account of a live session logs in, and a connection that cannot prove one is
    // closed; the name is taken from the directory.
    if (m_directory.sessionAccount(request.token) != request.account) {
        ignore(session, QStringLiteral("log-in without a valid session"));
        session->disconnectFromPeer();
        return;
    }
    const std::optional<QString> name = m_directory.realName(request.account);
    if (!name) {
        ignore(session, QStringLiteral("log-in for an unknown account"));
        return;
    }
    if (session->account() == request.account)
        return;
    // What was accepted so far is stored and forwarded first, so that the kept list holds
    // only stored messages and nothing reaches this connection twice; copies handed to
    // another connection of the account and not yet acknowledged come in the list too.
    settle();
    m_offline.writeHeld(request.account);
    flush();
    detach(session);
    session->setLogin(request.account, *name);
    m_online[request.account].append(session);
    qCInfo(lcChatServer) << "chat log-in" << request.account << "from" << session->peer();
    deliverKept(session);
    emit loggedIn(request.account);
}

void ChatServer::acceptMessage(ChatSession *session, const ChatRequest &request) {
    if (!session->isLoggedIn()) {
        ignore(session, QStringLiteral("message before log-in"));
        return;
    }
    Accepted accepted{session, {}};
    OfflineStore::Incoming &in = accepted.incoming;
    ChatMessage &message = in.message;
    message.type = request.type;
    message.content = request.content;
    message.senderCode = session->account();
    message.senderName = session->realName();
    message.sendTime = QDateTime::currentSecsSinceEpoch();
    in.senderGuid = request.guid;

    QStringList targets;
    if (request.group > 0) {
        const std::optional<ChatGroup> group = m_directory.group(request.group);
        if (!group || !group->hasAccount(session->account())) {
            refuse(session, request, QStringLiteral("message into a group the sender is not in"));
            return;
        }
        // Name and type come from the group itself, not from what the client says.
        message.group = group->id;
        message.groupName = group->title;
        message.groupType = group->type;
        targets = group->accountsFor(splitReceivers(request.receivers));
    } else {
        for (const QString &r : splitReceivers(request.receivers)) {
            if (m_directory.realName(r))
                targets.append(r);
        }
    }
    // The sender keeps an own copy; echoing it back would file it as received.
    targets.removeAll(session->account());
    in.receivers = targets;
    m_batch.append(accepted);
    // While a batch is written, the next one gathers whatever arrives.
    if (m_batch.size() >= kMaxBatch)
        startBatch();
    else
        scheduleFlush();
}

void ChatServer::acceptAcknowledgement(ChatSession *session, const ChatRequest &request) {
    if (!session->isLoggedIn()) {
        ignore(session, QStringLiteral("acknowledgement before log-in"));
        return;
    }
    // Only the copies of the account logged in on this connection can be acknowledged.
    m_acks[session->account()].append(request.msgIds);
    scheduleFlush();
}

void ChatServer::scheduleFlush() {
    // While a batch is written the next one starts when it is back.
    if (m_inFlight.empty() && !m_flushTimer.isActive())
        m_flushTimer.start();
}

void ChatServer::flush() {
    m_flushTimer.stop();
    settle();
    if (startBatch())
        settle();
}

bool ChatServer::startBatch() {
    m_flushTimer.stop();
    // Behind a batch being written, only a full one waits in line: the store then never
    // waits for this thread, and smaller batches grow while it writes.
    if (m_inFlight.size() >= kMaxInFlight || (!m_inFlight.empty() && m_batch.size() < kMaxBatch))
        return false;
    if (m_batch.isEmpty() && m_acks.isEmpty() && !m_offline.hasWork())
        return false;
    QList<Accepted> batch;
    batch.swap(m_batch);
    InFlight next;
    next.acks.swap(m_acks);

    QList<OfflineStore::Incoming> incoming;
    incoming.reserve(batch.size());
    next.senders.reserve(batch.size());
    for (Accepted &a : batch) {
        next.senders.append(a.sender);
        incoming.append(std::move(a.incoming));
        // Receivers with a connection are handed the message once it is stored; the store
        // holds their copies until they acknowledge them.
        OfflineStore::Incoming &in = incoming.last();
        QStringList offline;
        for (const QString &r : std::as_const(in.receivers))
            (m_online.contains(r) && m_offline.holdsCopies() ? in.live : offline).append(r);
        in.receivers = offline;
    }
    next.job = std::make_shared<ChatStoreThread::Job>();
    next.job->batch = m_offline.begin(std::move(incoming), next.acks);
    if (!m_offline.isReady()) {
        // Nothing to write on: it fails as a failed commit does.
        endBatch(next);
        return true;
    }
    m_writer.write(next.job);
    m_inFlight.push_back(std::move(next));
    return true;
}

void ChatServer::batchWritten(const std::shared_ptr<ChatStoreThread::Job> &job) {
    // A batch waited for is done already.
    if (m_inFlight.empty() || m_inFlight.front().job != job)
        return;
    InFlight done = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    const bool stored = endBatch(done);
    // What gathered during the commit goes to the store at once; forwarding this batch then
    // runs beside the next one's writing instead of keeping the store idle.
    startBatch();
    if (stored)
        deliverBatch(done);
}

void ChatServer::settle() {
    while (!m_inFlight.empty()) {
        ChatStoreThread::wait(*m_inFlight.front().job);
        InFlight done = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        if (endBatch(done))
            deliverBatch(done);
    }
}

bool ChatServer::endBatch(InFlight &done) {
    OfflineStore::Batch &batch = done.job->batch;
    m_offline.end(batch);
    if (!batch.ok) {
        // Not stored, so not forwarded: the senders' connections go, and their clients offer
        // the messages again on the next one.
        qCWarning(lcChatServer) << "could not store" << batch.messages.size() << "messages";
        for (const QPointer<ChatSession> &sender : std::as_const(done.senders))
            if (sender)
                sender->disconnectFromPeer();
        return false;
    }
    return true;
}

void ChatServer::deliverBatch(const InFlight &done) {
    const OfflineStore::Batch &batch = done.job->batch;
    for (auto it = done.acks.cbegin(); it != done.acks.cend(); ++it)
        emit acknowledged(it.key(), int(it.value().size()));

    QHash<ChatSession *, QStringList> stored;
    QList<ChatSession *> order;
    bool receiverLeft = false;
    for (qsizetype i = 0; i < batch.messages.size(); ++i) {
        const OfflineStore::Incoming &in = batch.messages[i];
        if (!in.duplicate) {
            forward(done.job->frames[i], in.live + in.receivers);
            // Gone while the message was written: its held copy waits for its next log-in.
            for (const QString &r : in.live) {
                if (!m_online.contains(r)) {
                    m_offline.writeHeld(r);
                    receiverLeft = true;
                }
            }
        }
        ChatSession *sender = done.senders[i];
        if (sender && !in.senderGuid.isEmpty()) {
            if (!stored.contains(sender))
                order.append(sender);
            stored[sender].append(in.senderGuid);
        }
    }
    if (receiverLeft)
        scheduleFlush();
    // A sender dropped meanwhile offers its messages again; they are known by their guid (a
    // closed session writes nothing, and a deleted one is not among them).
    for (ChatSession *sender : std::as_const(order))
        sender->write(protocol::encodeActionFrame(chat::ActionStored, stored.value(sender)));
}

bool ChatServer::hand(ChatSession *receiver, const QByteArray &frame) {
    // A peer that never reads would make the server hold every frame for it; its copies stay
    // kept for its next log-in.
    if (receiver->pendingBytes() + frame.size() > m_maxPendingBytes) {
        qCWarning(lcChatServer) << "connection of" << receiver->account() << "from"
                                << receiver->peer() << "does not read - dropping it";
        receiver->disconnectFromPeer();
        return false;
    }
    receiver->write(frame);
    return true;
}

void ChatServer::forward(const QByteArray &frame, const QStringList &targets) {
    int delivered = 0;
    int kept = 0;
    for (const QString &account : targets) {
        // A copy: dropping a connection takes it out of the online list.
        const QList<ChatSession *> receivers = m_online.value(account);
        bool reached = false;
        for (ChatSession *receiver : receivers) {
            if (!hand(receiver, frame))
                continue;
            ++delivered;
            reached = true;
        }
        if (!reached)
            ++kept;
    }
    emit messageRouted(delivered, kept);
}

void ChatServer::deliverKeptToAll() {
    flush();
    const QList<ChatSession *> sessions = m_sessions.values();
    for (ChatSession *session : sessions)
        if (session->isLoggedIn())
            deliverKept(session);
}

void ChatServer::deliverKept(ChatSession *session) {
    const QList<ChatMessage> kept = m_offline.pending(session->account());
    if (kept.isEmpty())
        return;
    QVariantList body;
    qsizetype estimate = 0;
    const auto send = [&] {
        session->write(actionFrame(chat::ActionMessageList, body));
        body.clear();
        estimate = 0;
    };
    QSet<qint64> &listed = m_listed[session];
    for (const ChatMessage &m : kept) {
        listed.insert(m.id);
        const qsizetype size = 3 * (m.content.size() + m.senderName.size() + m.groupName.size() +
                                    m.senderCode.size()) +
                               160;
        if (!body.isEmpty() && estimate + size > kKeptListBudget)
            send();
        body.append(m.toRecord());
        estimate += size;
    }
    send();
    qCInfo(lcChatServer) << "sent" << kept.size() << "kept messages to" << session->account();
}

void ChatServer::deliverAnnounced(const QList<QPair<QString, qint64>> &copies) {
    QList<QPair<QString, qint64>> here;
    for (const auto &copy : copies)
        if (m_online.contains(copy.first))
            here.append(copy);
    if (here.isEmpty())
        return;
    // Copies acknowledged meanwhile are not among them.
    for (const auto &[account, message] : m_offline.pendingCopies(here)) {
        const QByteArray frame = message.frame();
        const QList<ChatSession *> sessions = m_online.value(account);
        for (ChatSession *session : sessions)
            if (!m_listed.value(session).contains(message.id))
                hand(session, frame);
    }
}

void ChatServer::detach(ChatSession *session) {
    m_listed.remove(session);
    if (!session->isLoggedIn())
        return;
    const auto it = m_online.find(session->account());
    if (it != m_online.end()) {
        it->removeAll(session);
        if (it->isEmpty()) {
            m_online.erase(it);
            // Gone before acknowledging: what it was handed waits for its next log-in.
            m_offline.writeHeld(session->account());
            scheduleFlush();
        }
    }
    session->setLogin({}, {});
}

void ChatServer::removeSession(ChatSession *session) {
    detach(session);
    if (!m_sessions.remove(session->id()))
        return;
    const QHostAddress address = session->peerAddress();
    if (--m_perAddress[address] <= 0) {
        m_perAddress.remove(address);
        m_refusedLogged.remove(address);
    }
    if (const int more = session->unloggedComplaints(); more > 0)
        qCWarning(lcChatServer) << "ignored" << more << "more lines from" << session->peer();
    // Its I/O thread says when the handle is closed (takeEvents()).
    session->deleteLater();
}

void ChatServer::ignore(ChatSession *session, const QString &reason) {
    session->complain(reason);
    emit commandIgnored(reason);
}

void ChatServer::refuse(ChatSession *session, const ChatRequest &request, const QString &reason) {
    ignore(session, reason);
    if (!request.guid.isEmpty())
        session->write(protocol::encodeActionFrame(chat::ActionRefused, {request.guid}));
}
