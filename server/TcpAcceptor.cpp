/*
 * Accepts TCP connections itself on a socket that QTcpServer opened, and passes each on as a bare
 * descriptor or as a QTcpSocket. A notifier reports waiting connections and acceptPending takes
 * them in bursts. When accepting fails for want of resources, the notifier is switched off until
 * the retry timer or handleFreed switches it on again. A null notifier means closed, which the
 * other methods test for.
 */
#include "TcpAcceptor.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connections taken in one go before the event loop has its turn again.
constexpr int kAcceptBurst = 64;
} // namespace

TcpAcceptor::TcpAcceptor(QString service, Category log, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_log(log), m_server(new QTcpServer(this)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kDefaultRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TcpAcceptor::resume);
}

TcpAcceptor::~TcpAcceptor() {
    close();
}

bool TcpAcceptor::listen(const QHostAddress &address, quint16 port) {
    if (!m_server->listen(address, port))
        return false;
    // QTcpServer keeps the socket; the accepting is done here.
    m_server->pauseAccepting();
    m_notifier = new QSocketNotifier(m_server->socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TcpAcceptor::acceptPending);
    return true;
}

void TcpAcceptor::close() {
    m_retry.stop();
    delete m_notifier;
    m_notifier = nullptr;
    m_server->close();
    m_paused = false;
}

bool TcpAcceptor::isListening() const {
    return m_server->isListening();
}

quint16 TcpAcceptor::port() const {
    return m_server->serverPort();
}

QString TcpAcceptor::errorString() const {
    return m_server->errorString();
}

// Tries again at once instead of waiting for the retry timer.
void TcpAcceptor::handleFreed() {
    if (m_paused)
        resume();
}

// Leaves m_paused set: only a successful accept clears it, so repeated failed retries log a single
// warning.
void TcpAcceptor::resume() {
    if (!m_notifier)
        return;
    m_retry.stop();
    m_notifier->setEnabled(true);
}

void TcpAcceptor::acceptPending() {
    if (!m_notifier)
        return;
    for (int taken = 0; taken < kAcceptBurst; ++taken) {
        const int fd = ::accept4(int(m_server->socketDescriptor()), nullptr, nullptr,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            // These concern one connection or an interrupted call, so the loop goes on; the
            // attempt still counts towards the burst.
            if (error == EINTR || error == ECONNABORTED || error == EPROTO)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            // Out of handles (or memory): the connection stays queued until one is free.
            m_notifier->setEnabled(false);
            if (!m_paused) {
                m_paused = true;
                qCWarning(m_log).noquote() << m_service << "cannot accept:" << std::strerror(error)
                                           << "- paused until a file handle is free";
            }
            m_retry.start();
            return;
        }
        if (m_paused) {
            m_paused = false;
            qCInfo(m_log).noquote() << m_service << "accepting connections again";
        }
        // The receiver gets the descriptor itself, and no QTcpSocket is made for it.
        if (m_handles) {
            emit handleAccepted(fd);
            if (!m_notifier)
                return;
            continue;
        }
        auto *socket = new QTcpSocket(this);
        // A socket that refused the descriptor does not own it, so it is closed by hand.
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        emit accepted(socket);
        if (!m_notifier)
            return; // closed by a receiver
    }
}
