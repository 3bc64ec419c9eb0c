/*
 * These tests drive a connection loop through local socket pairs: the loop serves one end and the
 * test plays the peer on the other. Work goes in through add, send and close and is handed over by
 * submit; what happens comes back as events, which collect gathers by polling takeEvents. Bytes
 * written at the peer's end must come out as whole commands in order, and frames sent through the
 * loop must reach the peer complete and in order. In thread mode the results appear at a moment of
 * their own, so the tests wait for them with a limit; in inline mode they appear as the test's own
 * event loop runs.
 */
#include "server/ChatIoLoop.h"

#include "protocol/CommandLine.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

using Event = ChatIoLoop::Event;

// The longest text sent under this limit has 200000 characters of three UTF-8 bytes each, about
// 800000 bytes as base64, so that no line is refused for its length.
constexpr qsizetype kMaxLine = 4 * 1024 * 1024;

// A connection served by the loop (id, handle given over) and the peer's end of it.
struct Pair {
    quint64 id = 0;
    int peer = -1;
    // Both sides touch these counters while the loop runs: the test adds to pendingBytes and
    // expects the loop to bring it back to 0, and it reads lastReadMs.
    std::shared_ptr<ChatIoLoop::Shared> shared = std::make_shared<ChatIoLoop::Shared>();
    // A test that closes the peer itself must set it back to -1, or the same number is closed
    // again here, when it may already belong to another descriptor.
    ~Pair() {
        if (peer >= 0)
            ::close(peer);
    }
};

void connectPair(ChatIoLoop &loop, Pair &p, quint64 id) {
    int fds[2];
    QVERIFY(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    // Only the loop's end is made non-blocking. The peer's end stays blocking, which lets writeAll
    // wait for room.
    QVERIFY(fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0);
    p.id = id;
    p.peer = fds[1];
    loop.add(id, fds[0], kMaxLine, p.shared);
    loop.submit();
}

// Writes all of bytes (blocking: the loop reads on its own thread meanwhile).
bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only a part: if 5 of 12 bytes went, the next call starts at offset 5
        // with 7 left.
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads until count bytes came, or nothing comes for 10 s.
QByteArray readAtLeast(int fd, qsizetype count) {
    QByteArray out;
    char buffer[65536];
    while (out.size() < count) {
        pollfd p{fd, POLLIN, 0};
        // The 10 s count anew for each wait, not for the whole read.
        if (poll(&p, 1, 10000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The end of the stream returns what has come so far. Asking for one byte and getting an
        // empty array is thus how a test sees that the loop closed its end without writing
        // anything.
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

// Text that compresses little, so that its line is about as long as the text.
QString scattered(int chars, int seed) {
    QString out;
    // The arithmetic wraps at 32 bits and depends on the seed alone, so each run sends the same
    // text.
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < chars; ++i) {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat after few steps, hence the shift. The result lies
        // between U+4E00 and U+9C1F, clear of the surrogates, so each unit is a character by
        // itself.
        out.append(QChar(char16_t(0x4e00 + (x >> 8) % 20000)));
    }
    return out;
}

QByteArray commandLine(const QString &content) {
    return protocol::encodeCommandLine({}, {2, 1, content, QStringLiteral("p_li")});
}

} // namespace

class TestChatIoLoop : public QObject {
    Q_OBJECT

private slots:
    void cutsWhatArrivesInAnyPieces_data();
    void cutsWhatArrivesInAnyPieces();
    void writesEverythingInOrderToAPeerThatReadsLate_data();
    void writesEverythingInOrderToAPeerThatReadsLate();
    void dropsWorkForAConnectionThatIsGone();
    void servesInTheEventLoopWithoutAThread();

private:
    // Takes events until pred holds for what was taken, or 10 s pass.
    static bool collect(ChatIoLoop &loop, std::vector<Event> &events,
                        const std::function<bool(const std::vector<Event> &)> &pred) {
        // Waiting here also runs this thread's event loop, which inline mode depends on. Taken
        // events add up in the vector over the attempts, so a caller that counts afresh clears it
        // first.
        return QTest::qWaitFor(
            [&] {
                for (Event &e : loop.takeEvents())
                    events.push_back(std::move(e));
                return pred(events);
            },
            10000);
    }
};

void TestChatIoLoop::cutsWhatArrivesInAnyPieces_data() {
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<int>("piece"); // bytes per write; 0: all in one

    QTest::newRow("one line") << QStringList{"早上好"} << 0;
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many.append(QStringLiteral("第%1条").arg(i));
    QTest::newRow("many lines in one write") << many << 0;
    QTest::newRow("a byte at a time") << QStringList{"一", "二", "三"} << 1;
    // A write of 7 bytes can hold the end of one line and the start of the next.
    QTest::newRow("pieces across line ends") << many.mid(0, 50) << 7;
    // Longer than what the loop reads from one connection in one turn.
    QTest::newRow("a line longer than a turn's reads")
        << QStringList{scattered(200000, 1), "后"} << 0;
    QTest::newRow("long lines in pieces")
        << QStringList{scattered(50000, 2), scattered(90000, 3)} << 33333;
}

void TestChatIoLoop::cutsWhatArrivesInAnyPieces() {
    QFETCH(QStringList, contents);
    QFETCH(int, piece);
    ChatIoLoop loop(ChatIoLoop::Mode::Thread, {});
    QVERIFY(loop.isValid());
    Pair p;
    connectPair(loop, p, 1);
    QByteArray bytes;
    for (const QString &c : std::as_const(contents))
        bytes += commandLine(c);
    // Taken before the first write, so that a read of these bytes cannot carry an earlier time.
    const qint64 before = p.shared->lastReadMs.load();
    // Zero means a single write of everything. With a step of 7, 20 bytes go out as 7, 7 and 6.
    const qsizetype step = piece > 0 ? piece : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += step)
        QVERIFY(
            writeAll(p.peer, QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at))));
    std::vector<Event> events;
    QVERIFY(collect(loop, events, [&](const std::vector<Event> &e) {
        return e.size() >= std::size_t(contents.size());
    }));
    QCOMPARE(events.size(), std::size_t(contents.size()));
    for (qsizetype i = 0; i < contents.size(); ++i) {
        QCOMPARE(events[i].kind, Event::Command);
        QCOMPARE(events[i].id, p.id);
        QCOMPARE(events[i].params.value(2).toString(), contents[i]);
    }
    QVERIFY(p.shared->lastReadMs.load() >= before);
}

void TestChatIoLoop::writesEverythingInOrderToAPeerThatReadsLate_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frameBytes");
    QTest::addColumn<int>("perTurn"); // frames handed over per submit

    // Several megabytes: far more than the socket takes before the peer reads.
    QTest::newRow("small frames, all at once") << 40000 << 100 << 40000;
    // 40000 frames in turns of 37 make 1081 full turns, and the 3 frames left over go with the
    // submit after the loop.
    QTest::newRow("small frames over many turns") << 40000 << 100 << 37;
    QTest::newRow("one large frame") << 1 << 6 * 1024 * 1024 << 1;
    QTest::newRow("large frames over turns") << 12 << 700 * 1024 << 5;
}

void TestChatIoLoop::writesEverythingInOrderToAPeerThatReadsLate() {
    QFETCH(int, frames);
    QFETCH(int, frameBytes);
    QFETCH(int, perTurn);
    ChatIoLoop loop(ChatIoLoop::Mode::Thread, {});
    Pair p;
    connectPair(loop, p, 1);
    QByteArray expected;
    for (int i = 0; i < frames; ++i) {
        QByteArray frame(frameBytes, char('a' + i % 26));
        // Letter and number tell neighbours apart: frame 27 starts with 0027 and goes on with b,
        // so a lost or swapped frame changes the bytes.
        frame.replace(0, 4, QByteArray::number(i % 10000).rightJustified(4, '0'));
        expected += frame;
        // Counted before the frame is handed over, so that the loop cannot take off bytes that
        // were not yet added.
        p.shared->pendingBytes += frame.size();
        loop.send(p.id, frame);
        if ((i + 1) % perTurn == 0)
            loop.submit();
    }
    loop.submit();
    // Only now does the peer read: until then the loop waits for room to write.
    const QByteArray got = readAtLeast(p.peer, expected.size());
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    // The peer may hold the last byte before the loop's thread has lowered the count, hence the
    // wait.
    QTRY_COMPARE(p.shared->pendingBytes.load(), 0);
}

void TestChatIoLoop::dropsWorkForAConnectionThatIsGone() {
    ChatIoLoop loop(ChatIoLoop::Mode::Thread, {});
    Pair gone, closed, live;
    connectPair(loop, gone, 1);
    connectPair(loop, closed, 2);
    connectPair(loop, live, 3);
    // The loop takes in new connections on its own thread, so the count reaches 3 only after a
    // while.
    QTRY_COMPARE(loop.openConnections(), 3);

    // The peer goes while frames are on their way to it.
    ::close(gone.peer);
    gone.peer = -1;
    std::vector<Event> events;
    QVERIFY(collect(loop, events, [](const std::vector<Event> &e) { return !e.empty(); }));
    QCOMPARE(events.size(), std::size_t(1));
    QCOMPARE(events[0].kind, Event::Closed);
    QCOMPARE(events[0].id, quint64(1));
    QVERIFY(events[0].error.isEmpty());
    // Work for an id already reported as closed must pass without effect; it goes in with the same
    // submit as the work for the other two.
    loop.send(gone.id, "for nobody");
    loop.close(gone.id);

    // Closed by the owner in the turn its frames were handed over: they are not written.
    loop.send(closed.id, "dropped");
    loop.close(closed.id);
    loop.send(live.id, "kept");
    loop.submit();
    QCOMPARE(readAtLeast(live.peer, 4), QByteArray("kept"));
    QCOMPARE(readAtLeast(closed.peer, 1), QByteArray());
    QTRY_COMPARE(loop.openConnections(), 1);
    events.clear();
    QVERIFY(collect(loop, events, [](const std::vector<Event> &e) { return !e.empty(); }));
    QCOMPARE(events.size(), std::size_t(1));
    QCOMPARE(events[0].kind, Event::Closed);
    QCOMPARE(events[0].id, quint64(2));

    // A line without its end beyond the limit: reported, then dropped.
    Pair flood;
    // Set up by hand because connectPair passes kMaxLine, and here the limit must be 1000 for 2000
    // bytes to exceed it.
    int fds[2];
    QVERIFY(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    QVERIFY(fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0);
    flood.peer = fds[1];
    loop.add(4, fds[0], 1000, flood.shared);
    loop.submit();
    QVERIFY(writeAll(flood.peer, QByteArray(2000, 'A')));
    events.clear();
    QVERIFY(collect(loop, events, [](const std::vector<Event> &e) { return e.size() >= 2; }));
    QCOMPARE(events[0].kind, Event::Rejected);
    QCOMPARE(events[1].kind, Event::Closed);
    QVERIFY(!events[1].error.isEmpty());
    QCOMPARE(readAtLeast(flood.peer, 1), QByteArray());
}

void TestChatIoLoop::servesInTheEventLoopWithoutAThread() {
    int ready = 0;
    ChatIoLoop loop(ChatIoLoop::Mode::Inline, [&] { ++ready; });
    Pair p;
    connectPair(loop, p, 9);
    QVERIFY(writeAll(p.peer, commandLine(QStringLiteral("你好")) + commandLine("x")));
    // Nothing moves until this thread's event loop runs.
    QCOMPARE(loop.takeEvents().size(), std::size_t(0));
    std::vector<Event> events;
    QVERIFY(collect(loop, events, [](const std::vector<Event> &e) { return e.size() >= 2; }));
    QCOMPARE(events[0].params.value(2).toString(), QStringLiteral("你好"));
    QVERIFY(ready >= 1);
    loop.send(p.id, "answer");
    loop.submit();
    QByteArray got;
    const auto received = [&] {
        char b[64];
        // A blocking read would stop this thread, whose event loop has to write the answer. Each
        // attempt takes what is there and adds it to the earlier bytes.
        const ssize_t n = ::recv(p.peer, b, sizeof b, MSG_DONTWAIT);
        if (n > 0)
            got.append(b, n);
        return got;
    };
    QTRY_COMPARE(received(), QByteArray("answer"));
}

QTEST_GUILESS_MAIN(TestChatIoLoop)
#include "tst_chatioloop.moc"
