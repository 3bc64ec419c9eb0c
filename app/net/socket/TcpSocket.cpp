/*
 * Runs one connection over a QTcpSocket, steered by m_state. The handlers for connecting, closing,
 * errors and reading check the state first, so signals that come too late are ignored. Going out,
 * send() counts bytes in m_queued and onBytesWritten() in m_written; comparing the two tells when
 * a tagged line has left. Coming in, m_reader cuts the bytes into frames, and each is raised as an
 * event.
 */
#include "TcpSocket.h"

#include "protocol/CommandLine.h"
#include "shell/AppContext.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

struct TcpSocketSettings {
    int connectTimeoutMs = TcpSocket::DefaultConnectTimeoutMs;
};

} // namespace

void TcpSocket::setConnectTimeout(int msecs) {
    // Read when connect() starts the timer, so a change leaves an attempt already running as it
    // is.
    AppContext::get<TcpSocketSettings>().connectTimeoutMs = msecs;
}

int TcpSocket::connectTimeout() {
    return AppContext::get<TcpSocketSettings>().connectTimeoutMs;
}

TcpSocket::TcpSocket(const QString &host, quint16 port, QObject *parent)
    : QObject(parent), m_host(host), m_port(port), m_socket(new QTcpSocket(this)) {
    // Registered so that the event type can also pass through queued connections.
    qRegisterMetaType<TcpSocketEvent>();
    m_connectTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, this, &TcpSocket::onConnectTimeout);
    QObject::connect(m_socket, &QTcpSocket::connected, this, &TcpSocket::onConnected);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &TcpSocket::onDisconnected);
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError e) { onError(int(e)); });
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &TcpSocket::onReadyRead);
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpSocket::onBytesWritten);
}

TcpSocket::~TcpSocket() {
    // Nobody listens any more; the socket must not report its own teardown.
    m_socket->disconnect(this);
}

void TcpSocket::connect() {
    if (m_state == State::Connecting || m_state == State::Connected)
        return;
    m_state = State::Connecting;
    // Line ends are offsets within one connection, so the counters and the waiting lines start
    // afresh together. m_headers is kept.
    m_reader.reset();
    m_queued = m_written = 0;
    m_pending.clear();
    m_connectTimer.start(connectTimeout());
    m_socket->connectToHost(m_host, m_port);
}

void TcpSocket::close() {
    if (m_state == State::Connecting || m_state == State::Connected)
        drop();
}

void TcpSocket::drop() {
    // Set before abort(), which can emit disconnected() at once; onDisconnected() then finds
    // Closed and raises no "close".
    m_state = State::Closed;
    m_connectTimer.stop();
    m_pending.clear();
    m_socket->abort();
}

void TcpSocket::setHeader(const QVariant &value) {
    // Headers add up: each call appends one, in any state, and send() puts the whole list into
    // every line.
    m_headers.append(value);
}

void TcpSocket::send(const QVariantList &params, const QString &tag) {
    if (m_state != State::Connected)
        return;
    const QByteArray line = protocol::encodeCommandLine(m_headers, params);
    // The end is noted before writing, because flush() may already report bytes written.
    m_queued += line.size();
    if (!tag.isEmpty())
        m_pending.append({m_queued, tag});
    m_socket->write(line);
    m_socket->flush();
    // Writing can end the connection, through an error or a handler that closes it; "sending" is
    // then not raised.
    if (m_state == State::Connected)
        raise(TcpSocketEvent::SENDING, params);
}

void TcpSocket::raise(const QString &type, const QVariant &data) {
    emit event(TcpSocketEvent{type, data, {}});
}

void TcpSocket::raise(TcpSocketEvent &&e) {
    emit event(e);
}

void TcpSocket::onConnected() {
    if (m_state != State::Connecting)
        return;
    m_connectTimer.stop();
    m_state = State::Connected;
    raise(TcpSocketEvent::CONNECT);
}

void TcpSocket::onDisconnected() {
    if (m_state != State::Connected)
        return;
    m_state = State::Closed;
    m_pending.clear();
    raise(TcpSocketEvent::CLOSE);
}

void TcpSocket::onError(int socketError) {
    const auto error = QAbstractSocket::SocketError(socketError);
    // The peer's orderly close arrives as disconnected() and is reported as "close".
    if (error == QAbstractSocket::RemoteHostClosedError && m_state == State::Connected)
        return;
    if (m_state != State::Connecting && m_state != State::Connected)
        return;
    // Dropped before the event goes out, so a handler sees a closed transport and may start a new
    // attempt.
    drop();
    raise(error == QAbstractSocket::SocketAccessError ? TcpSocketEvent::SECURITY_ERROR
                                                      : TcpSocketEvent::IO_ERROR);
}

void TcpSocket::onConnectTimeout() {
    if (m_state != State::Connecting)
        return;
    drop();
    raise(TcpSocketEvent::IO_ERROR);
}

void TcpSocket::onReadyRead() {
    if (m_state != State::Connected)
        return;
    // A handler may delete this object, so it is watched while the events are handed out.
    const QPointer<TcpSocket> self(this);
    QList<protocol::FrameReader::Event> events = m_reader.feed(m_socket->readAll());
    for (protocol::FrameReader::Event &ev : events) {
        if (ev.kind == protocol::FrameReader::Event::Received) {
            // Handed on in the flat form: whoever needs the QVariant form builds it.
            raise({TcpSocketEvent::RECEIVED, {}, std::move(ev.document)});
        } else {
            // Only a fatal error closes the connection, and the check below then ends the loop;
            // after any other, the next frame is still delivered.
            if (ev.fatal)
                drop();
            raise(TcpSocketEvent::DECODE_ERROR);
        }
        // A handler may have closed or dropped this transport.
        if (!self || m_state != State::Connected)
            return;
    }
}

void TcpSocket::onBytesWritten(qint64 bytes) {
    m_written += bytes;
    // With lines of 40 and 60 bytes the ends are 40 and 100, so 70 bytes written releases only the
    // first tag.
    while (!m_pending.isEmpty() && m_pending.first().end <= m_written) {
        // Taken off the list before the signal, since a handler may send again or close, and both
        // change m_pending.
        const QString tag = m_pending.takeFirst().tag;
        emit lineWritten(tag);
    }
}
