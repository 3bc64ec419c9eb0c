/*
 * Speaks the chat protocol over one socket at a time and keeps its state across reconnects. Own
 * messages wait in m_outbox until an answer names their guid; onConnected() logs in and writes the
 * waiting ones again. onReadyRead() decodes frames, clears answered messages, files new records
 * and acknowledges them in one command.
 */
#include "WireChatClient.h"

#include "protocol/CommandLine.h"

WireChatClient::WireChatClient(const QString &account) : m_account(account) {}

WireChatClient::~WireChatClient() = default;

void WireChatClient::connectTo(quint16 port, const QHostAddress &from) {
    // Cut off first, so that destroying the old socket does not count as a disconnect.
    if (m_socket)
        m_socket->disconnect(this);
    m_socket = std::make_unique<QTcpSocket>();
    // Half a frame from the old connection must not be joined to the new one's bytes.
    m_reader.reset();
    connect(m_socket.get(), &QTcpSocket::connected, this, &WireChatClient::onConnected);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &WireChatClient::onReadyRead);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] {
        ++m_disconnects;
        emit changed();
    });
    if (!from.isNull())
        m_socket->bind(from);
    // With a bounded buffer Qt stops taking bytes from the system once 4096 are waiting, so the
    // backlog builds up towards the server.
    if (!m_reading)
        m_socket->setReadBufferSize(4096);
    m_socket->connectToHost(QHostAddress::LocalHost, port);
}

void WireChatClient::abort() {
    if (m_socket)
        m_socket->abort();
}

bool WireChatClient::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void WireChatClient::setReading(bool reading) {
    m_reading = reading;
    if (m_socket)
        m_socket->setReadBufferSize(reading ? 0 : 4096);
    // Bytes already buffered may bring no further readyRead, so they are taken here.
    if (reading)
        onReadyRead();
}

void WireChatClient::write(const QVariantList &params) {
    // Without a connection the command is dropped; texts survive because send() and sendToGroup()
    // put them in m_outbox first.
    if (isConnected())
        m_socket->write(protocol::encodeCommandLine({}, params));
}

void WireChatClient::send(const QString &text, const QString &to) {
    const QString guid = m_account + QStringLiteral("-%1").arg(++m_serial);
    m_outbox.append({guid, {2, 1, text, to, 0, QString(), QString(), guid}});
    write(m_outbox.last().params);
}

void WireChatClient::sendToGroup(const QString &text, qint64 group, const QStringList &receivers) {
    const QString guid = m_account + QStringLiteral("-%1").arg(++m_serial);
    m_outbox.append(
        {guid, {2, 1, text, receivers.join(QLatin1Char(',')), group, QString(), QString(), guid}});
    write(m_outbox.last().params);
}

void WireChatClient::onConnected() {
    write({1, m_account, m_account, m_token});
    if (resetAfterLogIn) {
        // abort() discards unsent data, so the log-in is pushed out before it. The outbox is not
        // offered on such a connection.
        m_socket->flush();
        m_socket->abort();
        return;
    }
    for (const Own &own : std::as_const(m_outbox))
        write(own.params);
}

void WireChatClient::onReadyRead() {
    if (!m_reading || !m_socket)
        return;
    QVariantList ack{3};
    for (const auto &ev : m_reader.feed(m_socket->readAll())) {
        if (ev.kind != protocol::FrameReader::Event::Received)
            continue;
        const QVariantMap frame = ev.value().toMap();
        const int action = frame.value(QStringLiteral("ActionCode")).toInt();
        QVariantList records;
        if (action == 1)
            records = frame.value(QStringLiteral("Body")).toList();
        else if (frame.value(QStringLiteral("CommandName")) == QStringLiteral("COMMAND_MESSAGE"))
            records = {frame.value(QStringLiteral("Body"))};
        // Both codes settle a message and take it out of the outbox, but only 2 counts as stored.
        if (action == 2 || action == 3) {
            for (const QVariant &guid : frame.value(QStringLiteral("Body")).toList()) {
                for (qsizetype i = 0; i < m_outbox.size(); ++i) {
                    if (m_outbox[i].guid == guid.toString()) {
                        m_outbox.removeAt(i);
                        m_stored += action == 2 ? 1 : 0;
                        break;
                    }
                }
            }
        }
        for (const QVariant &r : std::as_const(records)) {
            const QVariantMap record = r.toMap();
            const qint64 id = record.value(QStringLiteral("MsgId")).toLongLong();
            const QString content = record.value(QStringLiteral("Content")).toString();
            // Added before the duplicate check, so a repeated copy is acknowledged again as well.
            ack.append(record.value(QStringLiteral("MsgId")));
            // A server without ids is told apart by the text, which tests keep unique.
            const QString key = id > 0 ? QString::number(id) : QStringLiteral("text:") + content;
            if (m_filedIds.contains(key)) {
                ++m_repeated;
                continue;
            }
            m_filedIds.insert(key);
            m_contents.append(content);
            m_idsByContent[content].insert(id);
        }
    }
    // The first element is the command number 3, so a size of 1 means no record came.
    if (acknowledges && ack.size() > 1)
        write(ack);
    emit changed();
}

int WireChatClient::storedTwice() const {
    int n = 0;
    // Counts texts, not copies: one text under ids 5, 8 and 9 adds 1.
    for (const QSet<qint64> &ids : m_idsByContent)
        n += ids.size() > 1 ? 1 : 0;
    return n;
}
