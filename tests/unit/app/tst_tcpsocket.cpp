/*
 * Exercises the client's TCP transport, and the class that routes its events to a processor, over
 * real loopback connections. A test writes raw bytes from the server's end and checks the ordered
 * list of events that comes out, or sends commands and reads the lines that arrive at the server.
 * Incoming data is a four-byte length followed by an AMF3 body, while outgoing data is text lines
 * ending in CR LF. Events come through the Qt event loop, so the tests wait with QTRY macros
 * before they compare.
 */
#include "SilentTcpPort.h"
#include "net/socket/ClientTcpSocket.h"
#include "net/socket/IProcessCMD.h"
#include "net/socket/TcpSocket.h"

#include "protocol/Amf3.h"
#include "protocol/CommandLine.h"
#include "protocol/FrameReader.h"
#include "shell/AppContext.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray frame(const QVariant &v) {
    return protocol::encodeFrame(v);
}

// Builds a bare big-endian length prefix, so a test can announce a size that has no matching body;
// -1 becomes ff ff ff ff.
QByteArray lengthOnly(qint32 length) {
    QByteArray b(4, '\0');
    qToBigEndian(length, b.data());
    return b;
}

// A TcpSocket connected to an in-test server, with the server's end of the connection.
struct Link {
    // The folder and the context come before the socket, so they exist when it is made and are
    // destroyed after it.
    QTemporaryDir dir;
    AppContext context{AppContext::Options{dir.path(), {}}};
    QTcpServer server;
    std::unique_ptr<TcpSocket> socket;
    // Owned by the server, as QTcpServer does with its pending connections, so it is not deleted
    // here.
    QTcpSocket *peer = nullptr;
    QList<TcpSocketEvent> events;

    // Listens on a port the system picks, which is known only once listen has succeeded. The
    // recorder is attached before connecting, so "connect" is the first event in the list. False
    // means that a step failed or timed out.
    bool open() {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        socket = std::make_unique<TcpSocket>(QStringLiteral("127.0.0.1"), server.serverPort());
        QObject::connect(socket.get(), &TcpSocket::event,
                         [this](const TcpSocketEvent &e) { events.append(e); });
        socket->connect();
        // This wait blocks without running the event loop, so the client's own connected state is
        // awaited afterwards with the loop running.
        if (!server.waitForNewConnection(5000))
            return false;
        peer = server.nextPendingConnection();
        return QTest::qWaitFor([this] { return socket->connected(); }, 5000);
    }
    QStringList types() const {
        QStringList out;
        for (const TcpSocketEvent &e : events)
            out.append(e.type);
        return out;
    }
    // Keeps the decoded values in order of arrival and leaves out the other events, so tests can
    // compare it directly with what the server wrote.
    QVariantList received() const {
        QVariantList out;
        for (const TcpSocketEvent &e : events) {
            if (e.type == TcpSocketEvent::RECEIVED)
                out.append(e.value());
        }
        return out;
    }
};

class RecordingProcessor : public IProcessCMD {
public:
    // One text for each callback in the order received, such as "cmd:7" for a map whose n is 7, so
    // a single list comparison checks order, content and the absence of extra calls.
    QStringList calls;
    ClientTcpSocket *client = nullptr;
    void processServerCMD(const QVariant &cmd) override {
        calls.append(QStringLiteral("cmd:") + cmd.toMap().value("n").toString());
    }
    void processClosed() override { calls.append(QStringLiteral("closed")); }
    void processConnected() override { calls.append(QStringLiteral("connected")); }
    void processError(const QString &type) override {
        calls.append(QStringLiteral("error:") + type);
    }
    void processSending() override { calls.append(QStringLiteral("sending")); }
    // Not added to calls: it runs while the ClientTcpSocket is constructed, and the tests compare
    // only what comes later.
    void setClientSocket(ClientTcpSocket *c) override { client = c; }
};

} // namespace

class TestTcpSocket : public QObject {
    Q_OBJECT

private slots:
    void framesAreCutFromTheStream_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QVariantList>("expected");
        const QVariantMap a{{"n", 1}};
        const QVariantMap b{{"n", QStringLiteral("二")}};
        const QByteArray fa = frame(a), fb = frame(b);
        QTest::newRow("two frames in one read") << QList<QByteArray>{fa + fb} << QVariantList{a, b};
        QTest::newRow("length alone, then body")
            << QList<QByteArray>{fa.left(4), fa.mid(4)} << QVariantList{a};
        // Six bytes are the whole length and two bytes of the body. The second chunk finishes that
        // frame and ends three bytes into the next length, so the reader has to keep leftovers of
        // both kinds.
        QTest::newRow("cut inside the body")
            << QList<QByteArray>{fa.left(6), fa.mid(6) + fb.left(3), fb.mid(3)}
            << QVariantList{a, b};
        QList<QByteArray> bytes;
        for (char c : fa + fb)
            bytes.append(QByteArray(1, c));
        QTest::newRow("byte by byte") << bytes << QVariantList{a, b};
        // With n from 1 to 3 the next length is itself incomplete; with 4 it is complete but its
        // body is absent. In each case the first value must come out and the rest must wait
        // without an error.
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("%d bytes of a next frame wait", n)
                << QList<QByteArray>{fa + fb.left(n)} << QVariantList{a};
        // The length covers the value and the three extra bytes, so they are skipped as part of
        // this frame and can't be taken for the start of the next one.
        QTest::newRow("bytes after the value are ignored")
            << QList<QByteArray>{protocol::encodeFrameBody(protocol::amf3::encode(a) + "xyz")}
            << QVariantList{a};
    }
    void framesAreCutFromTheStream() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QVariantList, expected);
        Link link;
        QVERIFY(link.open());
        for (const QByteArray &chunk : chunks) {
            link.peer->write(chunk);
            link.peer->flush();
            // Each chunk arrives on its own before the next is written.
            QTRY_VERIFY(link.peer->bytesToWrite() == 0);
            // Runs the event loop once, giving the socket a chance to read this chunk before
            // another joins it in the buffer.
            QTest::qWait(0);
        }
        // Waits for the count first, so the values are not compared while frames are still
        // arriving.
        QTRY_COMPARE(link.received().size(), expected.size());
        QCOMPARE(link.received(), expected);
        QCOMPARE(link.types().count(TcpSocketEvent::DECODE_ERROR), 0);
        QVERIFY(link.socket->connected());
    }

    void undecodableBodyIsSkipped() {
        Link link;
        QVERIFY(link.open());
        // 0A opens an object and FF is an integer byte that says another follows, so the body ends
        // too early. Its length prefix is still good, which is how the reader finds the next frame
        // and keeps the connection.
        link.peer->write(protocol::encodeFrameBody("\x0A\xFF") + frame(QVariantMap{{"n", 2}}));
        QTRY_COMPARE(link.events.size(), 3); // connect, decode_error, received
        QCOMPARE(link.types(), (QStringList{"connect", "decode_error", "received"}));
        QVERIFY(link.socket->connected());
    }

    void impossibleLengthClosesTheConnection_data() {
        QTest::addColumn<qint32>("length");
        QTest::newRow("negative") << qint32(-1);
        // 16777217, one byte over 16 MiB. The prefix alone must be refused, since no such body
        // follows it.
        QTest::newRow("above 16 MiB") << qint32(16 * 1024 * 1024 + 1);
    }
    void impossibleLengthClosesTheConnection() {
        QFETCH(qint32, length);
        Link link;
        QVERIFY(link.open());
        // Unlike a bad body, a bad length gives no place where the next frame starts, so "more"
        // must not be read as another length.
        link.peer->write(lengthOnly(length) + "more");
        QTRY_VERIFY(link.types().contains(TcpSocketEvent::DECODE_ERROR));
        // Checked without waiting: by the time the error event is recorded the socket already
        // counts as not connected.
        QVERIFY(!link.socket->connected());
        QTRY_COMPARE(link.peer->state(), QAbstractSocket::UnconnectedState);
        // Closed from this end: no "close" event on top of the error.
        QCOMPARE(link.types(), (QStringList{"connect", "decode_error"}));
    }

    void sendWritesOneCommandLine() {
        Link link;
        QVERIFY(link.open());
        QSignalSpy written(link.socket.get(), &TcpSocket::lineWritten);
        link.socket->send({2, 1, QStringLiteral("你好"), QStringLiteral("p1"), 0, "", ""},
                          QStringLiteral("tag-1"));
        // An empty command still produces a line and a "sending" event, but it has no tag and so
        // adds nothing to the lineWritten count checked below.
        link.socket->send({});
        QTRY_COMPARE(link.peer->bytesAvailable() > 0, true);
        QByteArray in;
        // TCP may deliver the lines in pieces, so the bytes are gathered until both line ends are
        // in.
        QTRY_VERIFY((in += link.peer->readAll()).count("\r\n") == 2);
        const QList<QByteArray> lines = in.split('\n');
        // split removed the line feed but left the carriage return; putting the feed back restores
        // the complete line the decoder is given.
        const auto first = protocol::decodeCommandLine(lines[0] + '\n');
        QVERIFY(first.ok());
        QCOMPARE(first->headers, QVariantList());
        QCOMPARE(first->params,
                 (QVariantList{2, 1, QStringLiteral("你好"), QStringLiteral("p1"), 0, "", ""}));
        QCOMPARE(lines[1] + '\n', protocol::encodeCommandLine({}, {}));
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(written[0][0].toString(), QStringLiteral("tag-1"));
        QCOMPARE(link.types(), (QStringList{"connect", "sending", "sending"}));
    }

    void closing() {
        Link link;
        QVERIFY(link.open());
        // Closed by the server: "close".
        link.peer->disconnectFromHost();
        // Compares the whole list, so a server that hangs up normally must not also cause an error
        // event.
        QTRY_COMPARE(link.types(), (QStringList{"connect", "close"}));
        QVERIFY(!link.socket->connected());
        // Sending afterwards writes nothing and raises nothing; a local close does nothing.
        link.socket->send({1});
        link.socket->close();
        QCOMPARE(link.events.size(), 2);
    }

    void failedAttemptsEndInIoError() {
        QTemporaryDir dir;
        AppContext context(AppContext::Options{dir.path(), {}});
        quint16 freePort = 0;
        {
            // Listening and then closing yields a port number on which nothing listens, so the
            // attempt below is refused at once instead of timing out. The inner scope closes the
            // probe before that attempt.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            freePort = probe.serverPort();
        }
        TcpSocket refused(QStringLiteral("127.0.0.1"), freePort);
        QSignalSpy events(&refused, &TcpSocket::event);
        // The spy is already attached, so an event raised by this early send would make the count
        // of one below fail.
        refused.send({1}); // before connect: nothing
        refused.connect();
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0][0].value<TcpSocketEvent>().type, TcpSocketEvent::IO_ERROR);
        QVERIFY(!refused.connected());
    }

    void attemptWithoutAnswerTimesOut() {
        QTemporaryDir dir;
        AppContext context(AppContext::Options{dir.path(), {}});
        SilentTcpPort silent;
        QVERIFY(silent.isValid());
        const quint16 port = silent.port();

        // Set on the class before the socket exists; 300 ms falls well within the five seconds
        // that QTRY_COMPARE waits by default.
        TcpSocket::setConnectTimeout(300);
        TcpSocket socket(QStringLiteral("127.0.0.1"), port);
        QSignalSpy events(&socket, &TcpSocket::event);
        socket.connect();
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0][0].value<TcpSocketEvent>().type, TcpSocketEvent::IO_ERROR);
    }

    void clientRoutesEventsToItsProcessor() {
        QTemporaryDir dir;
        AppContext context(AppContext::Options{dir.path(), {}});
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        RecordingProcessor processor;
        ClientTcpSocket client(&processor);
        // The constructor hands itself to the processor, so the processor can reach the client
        // before any event arrives.
        QCOMPARE(processor.client, &client);

        client.connect(QStringLiteral("127.0.0.1"), server.serverPort());
        TcpSocket *first = client.socket();
        QTRY_VERIFY(client.connected());
        client.connect(QStringLiteral("127.0.0.1"), server.serverPort()); // connected: nothing
        QCOMPARE(client.socket(), first);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        // Sent before the server writes, so "sending" has to come ahead of "cmd:7" in the full
        // list compared below.
        client.send(1, QStringLiteral("teacher1"), QStringLiteral("李静"));
        peer->write(frame(QVariantMap{{"n", 7}}));
        QTRY_VERIFY(processor.calls.contains("cmd:7"));
        peer->disconnectFromHost();
        QTRY_VERIFY(processor.calls.contains("closed"));
        QVERIFY(!client.connected());
        // "connected" appears once although connect was called twice, which shows that the second
        // call started no new attempt.
        QCOMPARE(processor.calls, (QStringList{"connected", "sending", "cmd:7", "closed"}));

        // A new attempt builds a new transport; a local close is at once not connected.
        client.connect(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(client.socket() != first);
        QTRY_VERIFY(client.connected());
        client.close();
        QVERIFY(!client.connected());

        // The transport's failures reach the processor as errors and leave it not connected.
        server.close();
        // Drops what the earlier connections recorded, so the next comparison proves that a
        // refused attempt gives one error and no "closed" with it.
        processor.calls.clear();
        client.connect(QStringLiteral("127.0.0.1"), server.serverPort());
        QTRY_COMPARE(processor.calls, QStringList{"error:ioError"});
        QVERIFY(!client.connected());
    }
};

QTEST_GUILESS_MAIN(TestTcpSocket)
#include "tst_tcpsocket.moc"
