#include "TcpAcceptor.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connections taken in one go before the event loop gets its turn again.
constexpr int kAcceptBurst = 64;
} // namespace

TcpAcceptor::TcpAcceptor(int retryMs, QObject *parent) : QObject(parent) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &TcpAcceptor::retry);
}

TcpAcceptor::~TcpAcceptor() {
    close();
}

bool TcpAcceptor::listen(const QHostAddress &address, quint16 port) {
    close();
    if (!m_server.listen(address, port))
        return false;
    // QTcpServer only holds the socket; its own accepting stays off.
    m_server.pauseAccepting();
    m_notifier = new QSocketNotifier(m_server.socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TcpAcceptor::acceptPending);
    return true;
}

void TcpAcceptor::close() {
    m_retry.stop();
    delete m_notifier;
    m_notifier = nullptr;
    m_server.close();
    m_starved = false;
}

void TcpAcceptor::retry() {
    if (!m_notifier)
        return;
    m_notifier->setEnabled(true);
    acceptPending();
}

void TcpAcceptor::acceptPending() {
    if (!m_notifier)
        return;
    for (int i = 0; i < kAcceptBurst; ++i) {
        const int fd = ::accept4(int(m_server.socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            switch (errno) {
            case EAGAIN:
#if EWOULDBLOCK != EAGAIN
            case EWOULDBLOCK:
#endif
                return; // nothing waits
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
                continue; // that one is gone; others may wait
            default:
                // Out of handles or memory: the connection stays queued until some are free.
                m_notifier->setEnabled(false);
                if (!m_starved) {
                    m_starved = true;
                    emit starved();
                }
                m_retry.start();
                return;
            }
        }
        m_starved = false;
        auto *socket = new QTcpSocket;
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
