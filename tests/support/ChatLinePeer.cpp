/*
 * Plays a chat user over a plain socket: the handler set up at log-in turns incoming bytes into
 * frames, keeps them, and answers new messages with their numbers. The message lists are worked
 * out afresh from the kept frames at each call. Reading needs a running event loop once the log-in
 * is sent.
 */
#include "ChatLinePeer.h"

#include "protocol/CommandLine.h"

bool ChatLinePeer::logIn(quint16 port, const QString &account, const QString &token) {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        // The leading 3 is the command, so a size above 1 means there is something to acknowledge.
        // Records 7 and 8 in one read give the single line {3, 7, 8}.
        QVariantList ack{3};
        for (const auto &ev : m_reader.feed(m_socket.readAll())) {
            if (ev.kind != protocol::FrameReader::Event::Received)
                continue;
            // One frame can add several records or none; those from this index on are new.
            const qsizetype before = messages().size();
            frames.append(ev.value());
            const QVariantList now = messages();
            for (qsizetype i = before; i < now.size(); ++i)
                if (now[i].toMap().contains(QStringLiteral("MsgId")))
                    ack.append(now[i].toMap().value(QStringLiteral("MsgId")));
        }
        if (acknowledges && ack.size() > 1)
            send(ack);
    });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(5000))
        return false;
    send({1, account, account, token});
    return true;
}

void ChatLinePeer::send(const QVariantList &params) {
    m_socket.write(protocol::encodeCommandLine({}, params));
    m_socket.flush();
}

QVariantList ChatLinePeer::messages() const {
    QVariantList out;
    for (const QVariant &f : frames) {
        const QVariantMap m = f.toMap();
        if (m.value(QStringLiteral("CommandName")) == QStringLiteral("COMMAND_MESSAGE"))
            out.append(m.value(QStringLiteral("Body")));
        else if (m.value(QStringLiteral("ActionCode")).toInt() == 1)
            out.append(m.value(QStringLiteral("Body")).toList());
    }
    return out;
}

QStringList ChatLinePeer::contents() const {
    QStringList out;
    for (const QVariant &m : messages())
        out.append(m.toMap().value(QStringLiteral("Content")).toString());
    return out;
}
