#pragma once

#include <QTcpSocket>
#include <memory>

// A loopback port that takes no new connections and never refuses them either: its listening
// socket's accept queue is full, so further handshakes go unanswered until the caller gives up.
class SilentTcpPort {
public:
    SilentTcpPort();
    ~SilentTcpPort();
    SilentTcpPort(const SilentTcpPort &) = delete;
    SilentTcpPort &operator=(const SilentTcpPort &) = delete;

    // False when the port could not be set up.
    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::unique_ptr<QTcpSocket> m_fillers[2];
};
