#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

// The socket side of chat connections: one epoll loop that reads, cuts and decodes command
// lines and writes frames, on a thread of its own or (inline) in the event loop of the thread
// that made it. The chat logic stays on its owner's thread, which hands frames over in
// batches (send(), then submit() once per turn) and takes what was read in batches
// (takeEvents(), after ready). Both sides know a connection by its id only, so either may drop
// it while the other still has work queued for it: that work is then dropped.
class ChatIoLoop {
public:
    // What both sides of one connection share.
    struct Shared {
        // Frames handed to the loop and not yet taken by the kernel.
        std::atomic<qint64> pendingBytes{0};
        // When bytes last arrived, on the steady clock (nowMs()).
        std::atomic<qint64> lastReadMs{0};
    };
    struct Event {
        enum Kind { Command, Rejected, Closed };
        Kind kind = Command;
        quint64 id = 0;
        QVariantList params; // Command: the decoded parameters
        QString error;       // Rejected: why; Closed: set when the line grew beyond its limit
    };
    enum class Mode { Inline, Thread };

    // ready is called on the loop's thread when events wait and none waited before.
    ChatIoLoop(Mode mode, std::function<void()> ready);
    // Stops the thread and closes every connection still open.
    ~ChatIoLoop();
    ChatIoLoop(const ChatIoLoop &) = delete;
    ChatIoLoop &operator=(const ChatIoLoop &) = delete;

    // False when epoll or an event handle could not be had.
    bool isValid() const { return m_epoll >= 0 && m_wake >= 0; }
    static qint64 nowMs();

    // The owner's side. staged is called when something is staged and nothing was since the
    // last submit(), so that the owner submits once in its turn.
    void setStagedHandler(std::function<void()> staged) { m_onStaged = std::move(staged); }
    // The loop takes fd over (non-blocking); lines longer than maxLineBytes drop it.
    void add(quint64 id, int fd, qsizetype maxLineBytes, std::shared_ptr<Shared> shared);
    void send(quint64 id, const QByteArray &frames);
    // Closes at once, dropping what was not written yet.
    void close(quint64 id);
    void submit();
    std::vector<Event> takeEvents();
    // Connections the loop has open, for tests; read on the owner's side.
    int openConnections() const { return m_open.load(std::memory_order_relaxed); }

    // The loop's side: one turn, waiting up to timeoutMs (-1: until something happens).
    void runOnce(int timeoutMs);

    struct Connection;

private:
    struct Op {
        enum Kind { Add, Send, Close };
        Kind kind = Send;
        quint64 id = 0;
        int fd = -1;
        qsizetype maxLineBytes = 0;
        std::shared_ptr<Shared> shared;
        QByteArray data;
    };

    void stage(Op &&op);
    void apply(Op &op, std::vector<Connection *> &touched);
    void readFrom(Connection &c, qint64 now);
    void writeTo(Connection &c);
    void arm(Connection &c, bool write);
    void drop(quint64 id, const QString &reason = {});

    int m_epoll = -1;
    int m_wake = -1; // eventfd, also the loop's stop call
    std::function<void()> m_ready;
    std::function<void()> m_onStaged;

    // Owner's side only.
    std::vector<Op> m_staged;

    // Between the sides.
    std::mutex m_mutex;
    std::vector<Op> m_inbox;
    std::vector<Event> m_events;
    std::atomic<bool> m_stopping{false};

    // Loop's side only.
    std::unordered_map<quint64, std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<Connection>> m_dropped; // until the end of the turn
    std::vector<Event> m_produced;
    std::vector<Op> m_taken;
    std::vector<Connection *> m_touched;
    std::vector<char> m_readBuffer;
    std::atomic<int> m_open{0};

    std::thread m_thread;
    QSocketNotifier *m_notifier = nullptr; // inline mode
};
