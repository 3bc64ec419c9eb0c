#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Many chat clients for benchmarks of a chat server run as its own process: plain non-blocking
// sockets driven by a few threads with epoll, so that the load generator costs little beside
// the server it measures (run() reports its CPU time). The clients keep the protocol as the
// application does: they log in with a session, send messages with guids, count the stored
// answers and acknowledge every MsgId they receive (one acknowledgement per read, which at
// these rates carries several frames).
class ChatLoad {
public:
    struct Account {
        QString name;
        QString token; // the session its log-in proves
    };
    // Where a sender's messages go.
    struct Route {
        QString receivers; // account names joined by ","
        qint64 group = 0;
        int deliveries = 1; // frames one message makes
    };
    struct Workload {
        std::vector<int> senders; // client indexes
        std::function<Route(int sender)> route;
        // Closed loop: each sender sends this many, with at most window not yet stored.
        int messagesPerSender = 0;
        int window = 8;
        // Open loop, when above 0: this many messages a second spread evenly over the senders
        // (one-to-one, each message on its schedule whatever the answers), for this long.
        double messagesPerSecond = 0;
        double seconds = 0;
    };
    struct Result {
        bool ok = false;
        QString error;
        double seconds = 0; // from the first line written to the last delivery
        qint64 messages = 0;
        qint64 deliveries = 0;
        std::vector<qint64> latenciesNs; // per delivery, sorted
        double generatorCpuSeconds = 0;  // all threads of this process during the run
        double percentileMs(double p) const;
    };

    explicit ChatLoad(int threads);
    ~ChatLoad();
    ChatLoad(const ChatLoad &) = delete;
    ChatLoad &operator=(const ChatLoad &) = delete;

    // Connects client i to ports[i % ports.size()] on 127.0.0.1, from local addresses
    // 127.0.0.2 upwards with at most perAddress clients each, and logs each in; true once every
    // log-in is answered.
    bool connect(const QList<Account> &accounts, const QList<quint16> &ports, int perAddress,
                 int timeoutMs = 60000);
    int clientCount() const;
    Result run(const Workload &workload, int timeoutMs = 120000);

    struct Client;
    struct Worker;

private:
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<std::unique_ptr<Client>> m_clients;
    qint64 m_serial = 0;
};
