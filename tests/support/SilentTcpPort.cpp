/*
 * Sets up a listening socket on loopback and uses up its accept queue with connections of its own.
 * The port number is published only after the first filler has connected, so a failure on the way
 * leaves it 0 and isValid() false.
 */
#include "SilentTcpPort.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentTcpPort::SilentTcpPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, so bind() picks a free port and getsockname() reads it back into addr.
    socklen_t len = sizeof addr;
    // Backlog 0: one queued connection fills it; nobody ever accepts.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(m_fd, 0) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return;
    const quint16 port = ntohs(addr.sin_port);
    for (auto &filler : m_fillers) {
        filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QHostAddress::LocalHost, port);
    }
    if (QTest::qWaitFor([this] { return m_fillers[0]->state() == QAbstractSocket::ConnectedState; },
                        5000))
        m_port = port;
}

SilentTcpPort::~SilentTcpPort() {
    for (auto &filler : m_fillers)
        filler.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}
