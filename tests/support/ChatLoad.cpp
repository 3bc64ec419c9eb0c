/*
 * Generates chat load from many non-blocking sockets spread over a few epoll threads, and measures
 * the time from queueing a message to reading its delivery. Connecting opens the sockets and pumps
 * until each log-in is confirmed; a run then encodes its lines, starts the clock and pumps again
 * on the same connections. Each message text begins with its number, which finds the sending time
 * when the message arrives, even on another thread. A client belongs to one worker, so its buffers
 * need no lock; what workers share during a run is in atomics or fixed before the threads start.
 */
#include "ChatLoad.h"
#include "LoadClock.h"

#include "protocol/Amf3.h"
#include "protocol/ChatCodes.h"
#include "protocol/CommandLine.h"
#include "shell/GUID.h"

#include <QVariantList>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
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
#include <thread>
#include <unistd.h>

namespace chat = protocol::chat;

namespace {

using LoadClock::cpuSeconds;
using LoadClock::nowNs;

// The leading space ends the digits of the message number put in front, which onFrame reads back.
const QString kText = QStringLiteral(" 明天上午九点在操场集合，请带水壶");

} // namespace

struct ChatLoad::Client {
    int fd = -1;
    QString account;
    std::string in;
    std::string out;
    // Bytes of out before this index are already sent. Advancing it after a partial write avoids
    // moving the rest, and new lines can still be appended.
    std::size_t outStart = 0;
    bool loggedIn = false;
    // This run's lines, their message numbers, the next to write and how many wait for
    // their stored answer.
    std::vector<QByteArray> lines;
    // Runs parallel to lines: numbers[i] is the index into the shared sending times for lines[i].
    std::vector<qint64> numbers;
    std::size_t next = 0;
    int inFlight = 0;
    QVariantList acks;
};

struct ChatLoad::Worker {
    int epoll = -1;
    // Borrowed from m_clients, which owns them and closes their sockets.
    std::vector<Client *> clients;
    std::vector<Client *> senders; // this run's, in schedule order
    std::vector<qint64> latencies;
    qint64 scheduled = 0; // open loop: messages written so far
    qint64 toSchedule = 0;
    double rate = 0; // open loop: messages a second from this worker
    QString error;
};

namespace {

// What all workers of one run share.
struct Shared {
    // Indexed by message number. Null while logging in, which tells onFrame to acknowledge
    // messages without measuring them.
    std::vector<std::atomic<qint64>> *sentAt = nullptr;
    std::atomic<qint64> delivered{0};
    std::atomic<qint64> lastDelivery{0};
    qint64 expected = 0;
    qint64 start = 0;
    qint64 deadline = 0;
    // Closed loop: how many messages a sender may have unanswered before it must wait.
    int window = 8;
    bool openLoop = false;
    bool loginPhase = false;
    std::atomic<int> loggedIn{0};
    std::atomic<bool> failed{false};
};

} // namespace

ChatLoad::ChatLoad(int threads) {
    // At least one worker is made, since clients are dealt out modulo the number of workers.
    for (int i = 0; i < std::max(1, threads); ++i) {
        auto w = std::make_unique<Worker>();
        w->epoll = epoll_create1(EPOLL_CLOEXEC);
        m_workers.push_back(std::move(w));
    }
}

ChatLoad::~ChatLoad() {
    for (const auto &c : m_clients)
        if (c->fd >= 0)
            ::close(c->fd);
    for (const auto &w : m_workers)
        ::close(w->epoll);
}

int ChatLoad::clientCount() const {
    return int(m_clients.size());
}

double ChatLoad::Result::percentileMs(double p) const {
    if (latenciesNs.empty())
        return 0;
    // Needs the latencies in ascending order, as run leaves them. With 200 values, p = 99 picks
    // index 198; p = 100 would give 200 and is held to 199.
    const std::size_t i =
        std::min(latenciesNs.size() - 1, std::size_t(p / 100.0 * double(latenciesNs.size())));
    return double(latenciesNs[i]) / 1e6;
}

namespace {

// Writes what the client has queued until the socket takes no more.
bool flushOut(ChatLoad::Client &c);

} // namespace

// The per-thread loop: reads frames, answers them with acknowledgements, writes what the
// schedule or the window allows, until the run's deliveries are in.
static void pump(ChatLoad::Worker &w, Shared &s);

// Starts the run's clock and deadline, then pumps every worker on a thread of its own until
// each is done.
static void runWorkers(const std::vector<std::unique_ptr<ChatLoad::Worker>> &workers, Shared &s,
                       int timeoutMs) {
    // Set before any thread exists, so all workers measure their schedule and deadline from the
    // same moment.
    s.start = nowNs();
    s.deadline = s.start + qint64(timeoutMs) * 1000000;
    std::vector<std::thread> threads;
    for (const auto &w : workers)
        threads.emplace_back([&s, wp = w.get()] { pump(*wp, s); });
    for (auto &t : threads)
        t.join();
}

bool ChatLoad::connect(const QList<Account> &accounts, const QList<quint16> &ports, int perAddress,
                       int timeoutMs) {
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        auto c = std::make_unique<Client>();
        c->account = accounts[i].name;
        c->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000002u + quint32(i / std::max(1, perAddress)));
        if (::bind(c->fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            return false;
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(ports[i % ports.size()]);
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(c->fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0)
            return false;
        // Only after the blocking connect: the reading and writing loops rely on EAGAIN to know
        // when to stop.
        fcntl(c->fd, F_SETFL, fcntl(c->fd, F_GETFL) | O_NONBLOCK);
        // The log-in, then a message to itself: its stored answer says the log-in is through.
        const QString probe = QStringLiteral("probe-%1-%2").arg(++m_serial).arg(i);
        c->out = (protocol::encodeCommandLine({}, {1, c->account, QString(), accounts[i].token}) +
                  protocol::encodeCommandLine({}, {2, 1, QStringLiteral("probe"), c->account, 0,
                                                   QString(), QString(), probe}))
                     .toStdString();
        Worker &w = *m_workers[std::size_t(i) % m_workers.size()];
        epoll_event ev{};
        // Edge-triggered: an event comes when readiness changes, so reads and writes must go on
        // until the socket has no more to give or take. A fresh connection is writable, and that
        // first event sends the log-in lines queued above.
        ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
        // The pointer stays good while m_clients grows, since each client is a separate heap
        // object.
        ev.data.ptr = c.get();
        epoll_ctl(w.epoll, EPOLL_CTL_ADD, c->fd, &ev);
        w.clients.push_back(c.get());
        m_clients.push_back(std::move(c));
    }
    Shared s;
    s.loginPhase = true;
    s.expected = accounts.size();
    runWorkers(m_workers, s, timeoutMs);
    return !s.failed && s.loggedIn == accounts.size();
}

ChatLoad::Result ChatLoad::run(const Workload &workload, int timeoutMs) {
    Result result;
    const bool openLoop = workload.messagesPerSecond > 0;
    // Rounded to a whole number for each sender: 100 a second for 10 seconds over 3 senders is 333
    // each, so 999 messages in all.
    const qint64 perSender = openLoop ? qint64(workload.messagesPerSecond * workload.seconds /
                                                   double(workload.senders.size()) +
                                               0.5)
                                      : workload.messagesPerSender;
    const qint64 total = perSender * qint64(workload.senders.size());
    const std::size_t count = std::size_t(total);
    // Sized once for the whole run, since atomics cannot be moved by a growing vector.
    std::vector<std::atomic<qint64>> sentAt(count);

    // Every line is encoded before the clock starts, each worker its own senders'.
    for (const auto &w : m_workers) {
        w->senders.clear();
        w->latencies.clear();
        w->scheduled = 0;
        w->error.clear();
    }
    qint64 expected = 0;
    std::vector<std::pair<Client *, qint64>> firstNumber;
    qint64 number = 0;
    for (int index : workload.senders) {
        Client *c = m_clients[std::size_t(index)].get();
        // Senders get consecutive blocks of numbers: with 50 each, the third starts at 100. An
        // index must not be listed twice, as a client holds only one block.
        firstNumber.emplace_back(c, number);
        number += perSender;
        expected += perSender * workload.route(index).deliveries;
        for (const auto &w : m_workers)
            if (std::find(w->clients.begin(), w->clients.end(), c) != w->clients.end())
                w->senders.push_back(c);
    }
    // Part of each message's identifier source, so that a later run on the same connections does
    // not repeat an earlier run's identifiers.
    const qint64 serial = ++m_serial;
    {
        std::vector<std::thread> encoders;
        // Rounded up so that no sender is left over: 10 senders over 4 workers make chunks of 3,
        // 3, 3 and 1. The threads touch different clients and are joined before pumping starts.
        const std::size_t chunk = (firstNumber.size() + m_workers.size() - 1) /
                                  std::max<std::size_t>(1, m_workers.size());
        for (std::size_t from = 0; from < firstNumber.size(); from += chunk) {
            encoders.emplace_back([&, from] {
                const std::size_t to = std::min(firstNumber.size(), from + chunk);
                for (std::size_t k = from; k < to; ++k) {
                    auto [c, first] = firstNumber[k];
                    const int index = workload.senders[k];
                    const Route route = workload.route(index);
                    c->lines.clear();
                    c->numbers.clear();
                    c->next = 0;
                    c->inFlight = 0;
                    for (qint64 n = first; n < first + perSender; ++n) {
                        // As the application makes them: random order for the store.
                        const QString guid =
                            GUID::fromSource(QStringLiteral("load-%1-%2").arg(serial).arg(n));
                        c->lines.push_back(protocol::encodeCommandLine(
                            {}, {2, 1, QString::number(n) + kText, route.receivers, route.group,
                                 route.group ? QStringLiteral("群") : QString(),
                                 route.group ? QStringLiteral("free") : QString(), guid}));
                        c->numbers.push_back(n);
                    }
                }
            });
        }
        for (auto &t : encoders)
            t.join();
    }

    Shared s;
    s.sentAt = &sentAt;
    s.expected = expected;
    s.window = workload.window;
    s.openLoop = openLoop;
    for (const auto &w : m_workers) {
        w->toSchedule = qint64(w->senders.size()) * perSender;
        // A worker's share of the rate follows its share of the senders: 3 of 12 at 1000 a second
        // gives 250.
        w->rate = openLoop ? workload.messagesPerSecond * double(w->senders.size()) /
                                 double(workload.senders.size())
                           : 0;
    }
    const double cpuBefore = cpuSeconds();
    runWorkers(m_workers, s, timeoutMs);
    result.generatorCpuSeconds = cpuSeconds() - cpuBefore;
    // Ends at the last delivery, not when the threads stop, so a run that times out does not count
    // its idle wait.
    result.seconds = double(s.lastDelivery - s.start) / 1e9;
    result.messages = total;
    result.deliveries = s.delivered;
    for (const auto &w : m_workers) {
        result.latenciesNs.insert(result.latenciesNs.end(), w->latencies.begin(),
                                  w->latencies.end());
        if (!w->error.isEmpty())
            result.error = w->error;
    }
    // The workers' lists were only joined end to end; percentileMs needs them in order.
    std::sort(result.latenciesNs.begin(), result.latenciesNs.end());
    result.ok = !s.failed && s.delivered >= expected;
    if (!result.ok && result.error.isEmpty())
        result.error = QStringLiteral("%1 of %2 deliveries arrived").arg(s.delivered).arg(expected);
    return result;
}

namespace {

bool flushOut(ChatLoad::Client &c) {
    while (c.outStart < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // signal that would end the process.
        const ssize_t n =
            ::send(c.fd, c.out.data() + c.outStart, c.out.size() - c.outStart, MSG_NOSIGNAL);
        if (n > 0) {
            c.outStart += std::size_t(n);
            continue;
        }
        // A full socket is no failure: the rest stays queued and goes out on a later writable
        // event.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
    c.out.clear();
    c.outStart = 0;
    return true;
}

void queueLine(ChatLoad::Client &c, Shared &s) {
    const QByteArray &line = c.lines[c.next];
    (*s.sentAt)[std::size_t(c.numbers[c.next])].store(nowNs(), std::memory_order_release);
    c.out.append(line.constData(), std::size_t(line.size()));
    ++c.next;
    ++c.inFlight;
}

// One frame body; false when it is not one the server should send.
bool onFrame(ChatLoad::Worker &w, ChatLoad::Client &c, Shared &s, const QByteArray &body) {
    const auto doc = protocol::amf3::decodeDocumentPrefix(body);
    if (!doc) {
        w.error = QStringLiteral("undecodable frame: ") + doc.error();
        return false;
    }
    const protocol::Amf3Value root = doc->root();
    const int code = root["ActionCode"].toInt();
    const protocol::Amf3Value list = root["Body"];
    if (code == chat::ActionStored || code == chat::ActionRefused) {
        if (code == chat::ActionRefused) {
            w.error = QStringLiteral("a message was refused");
            return false;
        }
        // The first stored answer belongs to the probe sent with the log-in, so it marks the
        // client as logged in and leaves the window alone.
        if (!c.loggedIn) {
            c.loggedIn = true;
            s.loggedIn.fetch_add(1);
        } else {
            // One answer can cover several messages; each entry frees a place in the sender's
            // window.
            c.inFlight -= int(list.size());
        }
        return true;
    }
    if (code == chat::ActionMessageList) {
        // Kept from an earlier run: acknowledged, not counted.
        for (qsizetype i = 0; i < list.size(); ++i)
            c.acks.append(qint64(list.at(i)["MsgId"].toDouble()));
        return true;
    }
    if (root["CommandName"].utf8() != QByteArrayView("COMMAND_MESSAGE"))
        return true;
    c.acks.append(qint64(list["MsgId"].toDouble()));
    // The probe comes back as a message too; it is acknowledged above but has no sending time to
    // compare with.
    if (!s.sentAt)
        return true;
    const QByteArrayView content = list["Content"].utf8();
    qint64 n = 0;
    qsizetype i = 0;
    // Reads the number at the front of the text: "42 ..." gives 42, while a text without leading
    // digits leaves i at 0 and is not counted.
    while (i < content.size() && content[i] >= '0' && content[i] <= '9')
        n = n * 10 + (content[i++] - '0');
    if (i == 0 || n >= qint64(s.sentAt->size()))
        return true; // a message of another run
    const qint64 now = nowNs();
    w.latencies.push_back(now - (*s.sentAt)[std::size_t(n)].load(std::memory_order_acquire));
    s.delivered.fetch_add(1, std::memory_order_relaxed);
    s.lastDelivery.store(now, std::memory_order_relaxed);
    return true;
}

bool readIn(ChatLoad::Worker &w, ChatLoad::Client &c, Shared &s) {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && errno == EINTR)
            continue;
        w.error = QStringLiteral("connection of %1 closed by the server").arg(c.account);
        return false;
    }
    std::size_t pos = 0;
    // A frame is a four-byte length in network order and then that many bytes. With a length of 20
    // and only 10 bytes there, the loop stops and the partial frame waits for the next read.
    while (c.in.size() - pos >= 4) {
        quint32 length = 0;
        std::memcpy(&length, c.in.data() + pos, 4);
        length = ntohl(length);
        if (c.in.size() - pos - 4 < length)
            break;
        // Borrows the bytes without copying, so the input buffer must not change until the frame
        // is handled; handled frames are erased after the loop.
        const QByteArray body = QByteArray::fromRawData(c.in.data() + pos + 4, qsizetype(length));
        if (!onFrame(w, c, s, body))
            return false;
        pos += 4 + length;
    }
    c.in.erase(0, pos);
    // One line acknowledges the messages of all frames read in this pass. It is only queued here;
    // the caller's flush sends it.
    if (!c.acks.isEmpty()) {
        QVariantList ack{int(chat::CommandAcknowledge)};
        ack.append(c.acks);
        c.acks.clear();
        c.out += protocol::encodeCommandLine({}, ack).toStdString();
    }
    return true;
}

} // namespace

static void pump(ChatLoad::Worker &w, Shared &s) {
    epoll_event events[256];
    std::size_t turn = 0;
    const auto fill = [&s](ChatLoad::Client &c) {
        while (c.next < c.lines.size() && c.inFlight < s.window)
            queueLine(c, s);
    };
    // Closed loop: the first windows are sent before waiting, since no answer can arrive to
    // trigger a refill until something has been sent.
    if (!s.loginPhase && !s.openLoop)
        for (ChatLoad::Client *c : w.senders) {
            fill(*c);
            if (!flushOut(*c))
                s.failed = true;
        }
    while (!s.failed) {
        const qint64 now = nowNs();
        if (now > s.deadline) {
            w.error = QStringLiteral("timed out");
            s.failed = true;
            break;
        }
        // The delivery count is shared, so a worker that has sent everything keeps reading: its
        // clients may still be due messages from other workers' senders.
        if (s.loginPhase ? s.loggedIn >= s.expected
                         : (s.delivered >= s.expected && w.scheduled >= w.toSchedule &&
                            (s.openLoop || std::all_of(w.senders.begin(), w.senders.end(),
                                                       [](const ChatLoad::Client *c) {
                                                           return c->next == c->lines.size();
                                                       }))))
            break;
        if (s.openLoop && !w.senders.empty()) {
            // Messages due by now, round the senders in turn.
            const qint64 due =
                std::min(w.toSchedule, qint64(w.rate * double(now - s.start) / 1e9) + 1);
            while (w.scheduled < due) {
                ChatLoad::Client &c = *w.senders[turn++ % w.senders.size()];
                if (c.next < c.lines.size())
                    queueLine(c, s);
                ++w.scheduled;
                if (!flushOut(c))
                    s.failed = true;
            }
        } else if (!s.openLoop) {
            // There is no timetable in a closed loop, so it is marked complete for the shared
            // stopping test above.
            w.scheduled = w.toSchedule;
        }
        // Waits 1 ms at most, so that the schedule, the deadline and the other workers' progress
        // are looked at even when no socket stirs.
        const int n = epoll_wait(w.epoll, events, 256, 1);
        for (int i = 0; i < n && !s.failed; ++i) {
            auto &c = *static_cast<ChatLoad::Client *>(events[i].data.ptr);
            // Hang-ups and errors go through reading too, where recv reports them and the account
            // is named in the error.
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                if (!readIn(w, c, s)) {
                    s.failed = true;
                    break;
                }
                if (!s.openLoop && !s.loginPhase)
                    fill(c);
            }
            // Sends what this event led to, acknowledgements and refilled lines alike, and also
            // whatever an earlier full socket left behind.
            if (!flushOut(c)) {
                w.error = QStringLiteral("cannot write to the server");
                s.failed = true;
            }
        }
    }
}
