#include "ChatIoLoop.h"

#include "protocol/CommandLineReader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kMaxEvents = 256;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReadChunksPerTurn = 4;
// Written bytes at the front of a connection's buffer are cut off beyond this.
constexpr qsizetype kCompactBytes = 64 * 1024;
// The id epoll reports for the wake-up handle; connections count from 1.
constexpr quint64 kWakeId = 0;

// Moves all of from to the end of to under the lock; whether to was empty. Each side takes
// all of what waits for it on the turn it wakes for, so only the first needs a wake-up.
template <typename T> bool handOver(std::mutex &mutex, std::vector<T> &from, std::vector<T> &to) {
    bool wasEmpty = false;
    {
        const std::lock_guard lock(mutex);
        wasEmpty = to.empty();
        if (wasEmpty)
            to.swap(from);
        else
            to.insert(to.end(), std::make_move_iterator(from.begin()),
                      std::make_move_iterator(from.end()));
    }
    from.clear();
    return wasEmpty;
}

} // namespace

struct ChatIoLoop::Connection {
    Connection(quint64 id, int fd, qsizetype maxLineBytes, std::shared_ptr<Shared> shared)
        : id(id), fd(fd), shared(std::move(shared)), reader(maxLineBytes) {}
    ~Connection() { closeHandle(); }
    void closeHandle() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    quint64 id;
    int fd;
    std::shared_ptr<Shared> shared;
    protocol::CommandLineReader reader;
    QByteArray out;
    qsizetype outStart = 0;
    bool writeArmed = false;
    bool touched = false; // has frames from this turn to write
};

ChatIoLoop::ChatIoLoop(Mode mode, std::function<void()> ready)
    : m_epoll(epoll_create1(EPOLL_CLOEXEC)), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_ready(std::move(ready)), m_readBuffer(kReadChunk) {
    if (!isValid())
        return;
    epoll_event ev{};
    // Edge-triggered: every write to it reports once, so it is never read (its count would
    // take ages to fill).
    ev.events = EPOLLIN | EPOLLET;
    ev.data.u64 = kWakeId;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    if (mode == Mode::Thread) {
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "chat-io");
            while (!m_stopping.load(std::memory_order_acquire))
                runOnce(-1);
        });
    } else {
        // An epoll handle is readable while any of its handles is ready.
        m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier,
                         [this] { runOnce(0); });
    }
}

ChatIoLoop::~ChatIoLoop() {
    delete m_notifier;
    if (m_thread.joinable()) {
        m_stopping.store(true, std::memory_order_release);
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    m_connections.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

qint64 ChatIoLoop::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ChatIoLoop::stage(Op &&op) {
    const bool first = m_staged.empty();
    m_staged.push_back(std::move(op));
    if (first && m_onStaged)
        m_onStaged();
}

void ChatIoLoop::add(quint64 id, int fd, qsizetype maxLineBytes, std::shared_ptr<Shared> shared) {
    Op op;
    op.kind = Op::Add;
    op.id = id;
    op.fd = fd;
    op.maxLineBytes = maxLineBytes;
    op.shared = std::move(shared);
    stage(std::move(op));
}

void ChatIoLoop::send(quint64 id, const QByteArray &frames) {
    Op op;
    op.kind = Op::Send;
    op.id = id;
    op.data = frames;
    stage(std::move(op));
}

void ChatIoLoop::close(quint64 id) {
    Op op;
    op.kind = Op::Close;
    op.id = id;
    stage(std::move(op));
}

void ChatIoLoop::submit() {
    if (m_staged.empty())
        return;
    if (handOver(m_mutex, m_staged, m_inbox)) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

std::vector<ChatIoLoop::Event> ChatIoLoop::takeEvents() {
    std::vector<Event> out;
    const std::lock_guard lock(m_mutex);
    out.swap(m_events);
    return out;
}

void ChatIoLoop::runOnce(int timeoutMs) {
    epoll_event events[kMaxEvents];
    int ready = epoll_wait(m_epoll, events, kMaxEvents, timeoutMs);
    if (ready < 0)
        ready = 0;
    const qint64 now = nowMs();
    std::vector<Connection *> &touched = m_touched;
    for (int i = 0; i < ready; ++i) {
        const quint64 id = events[i].data.u64;
        if (id == kWakeId)
            continue;
        // Looked up for each: one handled before may have dropped it.
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            continue;
        const quint32 what = events[i].events;
        if (what & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
            readFrom(*it->second, now);
            it = m_connections.find(id);
            if (it == m_connections.end())
                continue;
        }
        if ((what & EPOLLOUT) && !it->second->touched) {
            it->second->touched = true;
            touched.push_back(it->second.get());
        }
    }

    {
        // The buffers go back and forth, so that a turn allocates none.
        const std::lock_guard lock(m_mutex);
        m_taken.swap(m_inbox);
    }
    for (Op &op : m_taken)
        apply(op, touched);
    m_taken.clear();
    // Every frame of the turn for a connection in one write.
    for (Connection *c : touched) {
        // Dropped meanwhile: its handle is closed already.
        if (c->fd < 0)
            continue;
        c->touched = false;
        writeTo(*c);
    }
    touched.clear();
    m_dropped.clear();

    if (!m_produced.empty() && handOver(m_mutex, m_produced, m_events) && m_ready)
        m_ready();
}

void ChatIoLoop::apply(Op &op, std::vector<Connection *> &touched) {
    switch (op.kind) {
    case Op::Add: {
        // A frame goes out at once, not after the receiver's delayed acknowledgement of the
        // last.
        const int one = 1;
        setsockopt(op.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        op.shared->lastReadMs = nowMs();
        auto c = std::make_unique<Connection>(op.id, op.fd, op.maxLineBytes, op.shared);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = op.id;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, op.fd, &ev) != 0) {
            m_produced.push_back({Event::Closed, op.id, {}, {}});
            return; // c closes the handle
        }
        m_connections.emplace(op.id, std::move(c));
        m_open.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    case Op::Send: {
        const auto it = m_connections.find(op.id);
        if (it == m_connections.end())
            return;
        Connection &c = *it->second;
        if (c.out.isEmpty())
            c.out = std::move(op.data); // shared with the other receivers, not copied
        else
            c.out.append(op.data);
        if (!c.touched) {
            c.touched = true;
            touched.push_back(&c);
        }
        return;
    }
    case Op::Close:
        drop(op.id);
        return;
    }
}

void ChatIoLoop::readFrom(Connection &c, qint64 now) {
    const quint64 id = c.id;
    bool got = false;
    // A peer that sends without pause gets its share, then the others theirs.
    for (int chunk = 0; chunk < kReadChunksPerTurn; ++chunk) {
        const ssize_t n = ::read(c.fd, m_readBuffer.data(), m_readBuffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            if (got)
                c.shared->lastReadMs = now;
            drop(id);
            return;
        }
        got = true;
        const auto lines = c.reader.feed(QByteArrayView(m_readBuffer.data(), n));
        for (const auto &ev : lines) {
            if (ev.ok)
                m_produced.push_back({Event::Command, id, ev.command.params, {}});
            else
                m_produced.push_back({Event::Rejected, id, {}, ev.error});
        }
        if (c.reader.failed()) {
            drop(id, QStringLiteral("line too long"));
            return;
        }
        // A short read emptied the socket: epoll says when there is more.
        if (std::size_t(n) < m_readBuffer.size())
            break;
    }
    if (got)
        c.shared->lastReadMs = now;
}

void ChatIoLoop::writeTo(Connection &c) {
    while (c.outStart < c.out.size()) {
        const qsizetype left = c.out.size() - c.outStart;
        const ssize_t n = ::send(c.fd, c.out.constData() + c.outStart, std::size_t(left),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            drop(c.id);
            return;
        }
        c.outStart += n;
        c.shared->pendingBytes.fetch_sub(n, std::memory_order_relaxed);
        // The kernel took less than offered: its buffer is full.
        if (n < left)
            break;
    }
    if (c.outStart >= c.out.size()) {
        c.out.clear();
        c.outStart = 0;
        if (c.writeArmed)
            arm(c, false);
        return;
    }
    if (c.outStart > kCompactBytes && c.outStart * 2 > c.out.size()) {
        c.out.remove(0, c.outStart);
        c.outStart = 0;
    }
    if (!c.writeArmed)
        arm(c, true);
}

void ChatIoLoop::arm(Connection &c, bool write) {
    epoll_event ev{};
    ev.events = write ? quint32(EPOLLIN | EPOLLOUT) : quint32(EPOLLIN);
    ev.data.u64 = c.id;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
    c.writeArmed = write;
}

void ChatIoLoop::drop(quint64 id, const QString &reason) {
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // Closing the handle takes it out of the epoll set. The connection itself goes at the end
    // of the turn, which may still hold it in its list to write.
    it->second->closeHandle();
    m_dropped.push_back(std::move(it->second));
    m_connections.erase(it);
    m_open.fetch_sub(1, std::memory_order_relaxed);
    m_produced.push_back({Event::Closed, id, {}, reason});
}
