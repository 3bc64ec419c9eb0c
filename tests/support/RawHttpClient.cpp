/*
 * Collects whatever the socket delivers in one buffer and cuts whole answers off its front. next()
 * and the wait methods poll through QTest::qWaitFor, which runs the event loop so that readyRead
 * can fill the buffer meanwhile. Answers that arrive together stay queued for later next() calls.
 */
#include "RawHttpClient.h"

#include <QTest>

RawHttpClient::RawHttpClient(quint16 port, const QHostAddress &from) {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_buffer += m_socket.readAll(); });
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

QByteArray RawHttpClient::Answer::header(const QByteArray &name) const {
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool RawHttpClient::waitConnected(int timeoutMs) {
    return QTest::qWaitFor([this] { return isOpen(); }, timeoutMs);
}

void RawHttpClient::write(const QByteArray &bytes) {
    // Connecting is asynchronous, so the first write waits for it; on an open connection this
    // returns at once.
    waitConnected();
    m_socket.write(bytes);
    m_socket.flush();
}

bool RawHttpClient::takeAnswer(Answer *out, bool toHead) {
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    Answer answer;
    answer.head = m_buffer.left(end);
    const QList<QByteArray> status = answer.head.left(answer.head.indexOf('\r')).split(' ');
    // -1 marks a status line without a second word, as distinct from 0 for no answer.
    answer.status = status.size() > 1 ? status[1].toInt() : -1;
    const qsizetype length = toHead ? 0 : answer.header("content-length").toLongLong();
    if (m_buffer.size() < end + 4 + length)
        return false;
    // The 4 is the length of the \r\n\r\n: with end 40 and length 10, the body starts at 44 and 54
    // bytes are removed.
    answer.body = m_buffer.mid(end + 4, length);
    m_buffer.remove(0, end + 4 + length);
    *out = answer;
    return true;
}

RawHttpClient::Answer RawHttpClient::next(int timeoutMs, bool toHead) {
    Answer answer;
    QTest::qWaitFor([&] { return takeAnswer(&answer, toHead); }, timeoutMs);
    return answer;
}

bool RawHttpClient::waitClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}
