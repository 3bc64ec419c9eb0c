/*
 * Sends one HTTP request a given number of times over keep-alive connections and measures how long
 * each answer takes. The constructor connects the sockets and registers them with one epoll
 * instance. run() then starts a request on each connection and loops over the events, cutting
 * whole answers out of a connection's input buffer and starting its next request in the same step.
 * The first error ends the run and is returned in the result.
 */
#include "HttpLoad.h"
#include "LoadClock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using LoadClock::cpuSeconds;
using LoadClock::nowNs;

struct HttpLoad::Connection {
    int fd = -1;
    std::string in;
    std::size_t sent = 0; // bytes of the current request written
    qint64 startedAt = 0;
    // True from the start of a request until its answer is complete; run() continues a partial
    // write only while it is set.
    bool busy = false;
};

double HttpLoad::Result::percentileMs(double p) const {
    if (latenciesNs.empty())
        return 0;
    // With 200 latencies, p = 50 gives index 100, and p = 100 gives 200, which is capped to 199.
    // The latencies must be sorted.
    const std::size_t i =
        std::min(latenciesNs.size() - 1, std::size_t(p / 100.0 * double(latenciesNs.size())));
    return double(latenciesNs[i]) / 1e6;
}

HttpLoad::HttpLoad(quint16 port, int connections, int perAddress)
    : m_connections(std::size_t(connections)), m_epoll(epoll_create1(EPOLL_CLOEXEC)) {
    m_ok = true;
    for (int i = 0; i < connections; ++i) {
        Connection &c = m_connections[std::size_t(i)];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000002u + quint32(i / std::max(1, perAddress)));
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(c.fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
            ::connect(c.fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
            m_ok = false;
            return;
        }
        // Set only after connect(), which therefore blocks and returns the final outcome instead
        // of EINPROGRESS.
        fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
        epoll_event ev{};
        // Edge-triggered events report a change once, so run() keeps reading while data comes and
        // tries a pending write again at each event.
        ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
        // The vector got its full size in the initializer list and does not grow, so this pointer
        // stays valid.
        ev.data.ptr = &c;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &ev);
    }
}

HttpLoad::~HttpLoad() {
    for (const Connection &c : m_connections)
        if (c.fd >= 0)
            ::close(c.fd);
    ::close(m_epoll);
}

// The length of the whole answer at the start of in, or 0 while it is incomplete.
static std::size_t answerLength(const std::string &in, int *status) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    *status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    // Stays 0 without a Content-Length header, and the answer then ends with its blank line.
    std::size_t length = 0;
    // Header names are matched in any case; the server writes "Content-Length".
    for (std::size_t pos = in.find("\r\n"); pos < end; pos = in.find("\r\n", pos + 2)) {
        // The offset 17 skips the line break (2) and the header name with its colon (15); atoll()
        // skips the space.
        if (strncasecmp(in.c_str() + pos + 2, "content-length:", 15) == 0)
            length = std::size_t(std::atoll(in.c_str() + pos + 17));
    }
    // With the blank line found at 100 and a length of 20, the answer is complete at 124 bytes.
    return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

HttpLoad::Result HttpLoad::run(const QByteArray &request, qint64 count, const QByteArray &expect,
                               int timeoutMs) {
    Result r;
    if (!m_ok) {
        r.error = QStringLiteral("not connected");
        return r;
    }
    r.latenciesNs.reserve(std::size_t(count));
    qint64 started = 0, answered = 0;
    // False means a real error. A full socket buffer returns true and leaves c.sent where the next
    // call goes on.
    const auto write = [&](Connection &c) {
        while (c.sent < std::size_t(request.size())) {
            const ssize_t n = ::send(c.fd, request.constData() + c.sent,
                                     std::size_t(request.size()) - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += std::size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return true;
            return false;
        }
        return true;
    };
    // Once count requests are started this does nothing and reports success, so the connection
    // stays idle.
    const auto begin = [&](Connection &c) {
        if (started >= count)
            return true;
        ++started;
        c.busy = true;
        c.sent = 0;
        c.startedAt = nowNs();
        return write(c);
    };
    const double cpuBefore = cpuSeconds();
    const qint64 start = nowNs();
    const qint64 deadline = start + qint64(timeoutMs) * 1000000;
    for (Connection &c : m_connections)
        if (!begin(c))
            r.error = QStringLiteral("cannot write");
    epoll_event events[128];
    char buffer[65536];
    while (r.error.isEmpty() && answered < count) {
        if (nowNs() > deadline) {
            r.error = QStringLiteral("timed out");
            break;
        }
        // The limit of 10 ms brings the loop back to the deadline check even when no socket has
        // news.
        const int n = epoll_wait(m_epoll, events, 128, 10);
        for (int i = 0; i < n && r.error.isEmpty(); ++i) {
            Connection &c = *static_cast<Connection *>(events[i].data.ptr);
            while (true) {
                const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    c.in.append(buffer, std::size_t(got));
                    continue;
                }
                if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    r.error = QStringLiteral("connection closed by the server");
                break;
            }
            int status = 0;
            while (const std::size_t length = answerLength(c.in, &status)) {
                // find() returns npos when expect is missing, which is above any length, so this
                // one comparison also covers that case.
                if (status != 200 ||
                    c.in.find(expect.constData(), 0, std::size_t(expect.size())) >= length) {
                    r.error = QStringLiteral("unexpected answer: ") +
                              QString::fromUtf8(c.in.substr(0, std::min<std::size_t>(length, 300)));
                    break;
                }
                c.in.erase(0, length);
                r.latenciesNs.push_back(nowNs() - c.startedAt);
                ++answered;
                c.busy = false;
                // The answer is already erased and busy cleared, so the connection can take its
                // next request here.
                if (!begin(c))
                    r.error = QStringLiteral("cannot write");
            }
            if (c.busy && !write(c))
                r.error = QStringLiteral("cannot write");
        }
    }
    r.seconds = double(nowNs() - start) / 1e9;
    r.generatorCpuSeconds = cpuSeconds() - cpuBefore;
    r.requests = answered;
    std::sort(r.latenciesNs.begin(), r.latenciesNs.end());
    r.ok = r.error.isEmpty() && answered == count;
    return r;
}
