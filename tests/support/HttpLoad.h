#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Keep-alive HTTP clients for benchmarks of a server run as its own process: plain
// non-blocking sockets on one epoll thread, each connection sending its next request as soon
// as the answer to the last one is in (a closed loop), so the load generator costs little
// beside the server it measures.
class HttpLoad {
public:
    struct Result {
        bool ok = false;
        QString error;
        double seconds = 0;
        qint64 requests = 0;
        std::vector<qint64> latenciesNs; // per request, sorted
        double generatorCpuSeconds = 0;
        double percentileMs(double p) const;
    };

    // Opens the connections to 127.0.0.1:port, from local addresses 127.0.0.2 upwards with at
    // most perAddress each.
    HttpLoad(quint16 port, int connections, int perAddress);
    ~HttpLoad();
    HttpLoad(const HttpLoad &) = delete;
    HttpLoad &operator=(const HttpLoad &) = delete;

    bool isConnected() const { return m_ok; }
    // Sends the request (a whole HTTP/1.1 request with its body) this many times in all,
    // spread over the connections; every answer must have status 200 and contain expect.
    Result run(const QByteArray &request, qint64 count, const QByteArray &expect,
               int timeoutMs = 120000);

private:
    struct Connection;
    std::vector<Connection> m_connections;
    int m_epoll = -1;
    bool m_ok = false;
};
