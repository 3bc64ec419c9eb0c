/*
 * Talks to the server's HTTP port with handwritten bytes, so that it can also send what a proper
 * HTTP library would not. Before each test init() makes sure of a server with a low cap on
 * connections and, for one test, a short idle time-out. The tests then write requests through
 * RawHttpClient, read the answers one by one and watch whether the connection stays open. Where
 * the server's own count of connections is compared, the test polls for it, as the count may
 * change a little later than the client notices.
 */
#include "RawHttpClient.h"
#include "ServerPerTest.h"
#include "server/HttpConnection.h"
#include "server/HttpListener.h"
#include "server/PictureStore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <vector>

// The HTTP front end as a client on a bare connection meets it: keep-alive and its idle
// time-out, Connection: close and HTTP/1.0, bodies refused before they are read, malformed
// requests, and the cap on connections from one address.
class tst_HttpLimits : public QObject {
    Q_OBJECT

private slots:
    void init();

    void keepAliveServesSeveralRequestsThenClosesWhenIdle();
    void connectionEndsAsTheClientAsks_data();
    void connectionEndsAsTheClientAsks();
    void pipelinedRequestsAreAnsweredInOrder();
    void oversizedBodiesAreRefusedUnread_data();
    void oversizedBodiesAreRefusedUnread();
    void malformedRequestsAreRefused_data();
    void malformedRequestsAreRefused();
    void connectionsFromOneAddressAreCapped();

private:
    // Also the base of the time limits in the idle test, which accepts a close between 350 and
    // 8000 ms after the last answer.
    static constexpr int kIdleMs = 400;
    // Low enough to be reached with a few sockets. The tests not concerned with the cap open one
    // connection each and stay below it.
    static constexpr int kPerAddress = 4;
    // Usable only after init() has made sure of the server.
    quint16 port() const { return m_server->server().httpPort(); }

    ServerPerTest m_server;
};

// Qt Test calls this before every test function and again before every data row.
void tst_HttpLimits::init() {
    // The name is compared as text, so renaming the test means changing it here too. Otherwise the
    // idle time-out would stay at a minute and the test would give up waiting.
    const bool idleTest = QLatin1String(QTest::currentTestFunction()) ==
                          QLatin1String("keepAliveServesSeveralRequestsThenClosesWhenIdle");
    QVERIFY(m_server.ensure([idleTest](ServerOptions &o) {
        // Idle connections stay for the product's minute except where the test waits for it.
        if (idleTest)
            o.httpIdleMs = kIdleMs;
        o.httpConnectionsPerAddress = kPerAddress;
    }));
}

void tst_HttpLimits::keepAliveServesSeveralRequestsThenClosesWhenIdle() {
    // The test itself runs with a shortened time-out, so the product's value is checked on
    // untouched options.
    QCOMPARE(ServerOptions().httpIdleMs, 60 * 1000);
    RawHttpClient c(port());
    for (int i = 0; i < 3; ++i) {
        c.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
        const RawHttpClient::Answer answer = c.next();
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("connection"), QByteArray("keep-alive"));
        QVERIFY(c.isOpen());
    }
    // Started after the last answer has been read, a little later than the server began to wait.
    // The 50 ms allowance below makes up for that.
    QElapsedTimer idle;
    idle.start();
    QVERIFY(c.waitClosed(kIdleMs * 20));
    // The lower bound catches a server that closes right after answering instead of waiting.
    QVERIFY(idle.elapsed() >= kIdleMs - 50);
    QTRY_COMPARE(m_server->server().httpListener()->connectionCount(), 0);
}

// HTTP/1.1 keeps a connection open by default and HTTP/1.0 closes it; the Connection header
// overrides either default.
void tst_HttpLimits::connectionEndsAsTheClientAsks_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("closes");
    QTest::newRow("HTTP/1.1") << QByteArray("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n")
                              << false;
    // The capital letter is deliberate input: the value has to be matched without regard to case.
    QTest::newRow("HTTP/1.1, Connection: close")
        << QByteArray("GET /version.txt HTTP/1.1\r\nHost: x\r\nConnection: Close\r\n\r\n") << true;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /version.txt HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("HTTP/1.0, keep-alive")
        << QByteArray("GET /version.txt HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << false;
    // The length matches "user=x", six bytes. The action refuses the unsigned login in its JSON,
    // so the HTTP status is still 200.
    QTest::newRow("signed action, Connection: close")
        << QByteArray("POST /App/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                      "Content-Length: 6\r\n\r\nuser=x")
        << true;
}

void tst_HttpLimits::connectionEndsAsTheClientAsks() {
    QFETCH(QByteArray, request);
    QFETCH(bool, closes);
    RawHttpClient c(port());
    c.write(request);
    const RawHttpClient::Answer answer = c.next();
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.header("connection"), closes ? QByteArray("close") : QByteArray("keep-alive"));
    if (closes) {
        // Long before the minute a kept connection would wait.
        QVERIFY(c.waitClosed(5000));
    } else {
        // A second answer proves that the connection is really usable, not just open. This request
        // asks for the close, so the test need not wait for the idle time-out.
        c.write("GET /version.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(c.next().status, 200);
        QVERIFY(c.waitClosed());
    }
}

void tst_HttpLimits::pipelinedRequestsAreAnsweredInOrder() {
    RawHttpClient c(port());
    // All three requests go out in one write, before any answer is read. Their different outcomes,
    // 200, 404 and a bare head, show that the order is kept.
    c.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\nGET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"
            "HEAD /version.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(c.next().status, 200);
    QCOMPARE(c.next().status, 404);
    // An answer to HEAD states the length of a body that does not follow, so it has to be read
    // differently from the others.
    const RawHttpClient::Answer head = c.next(5000, true);
    QCOMPARE(head.status, 200);
    QVERIFY(head.header("content-length").toInt() > 0);
    // Nothing follows the head: the connection closes with no byte more.
    QVERIFY(c.waitClosed());
    QCOMPARE(c.next(0).status, 0);
}

void tst_HttpLimits::oversizedBodiesAreRefusedUnread_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("msg"); // of the JSON answer of /App/ addresses
    const qint64 mib = 1024 * 1024;
    // Exactly 1048576 bytes are still accepted. The complaint about the signature shows that the
    // request got past the size check to the action.
    QTest::newRow("action at 1 MiB")
        << QByteArray("POST /App/login HTTP/1.1") << mib << 200 << "签名错误，请求被拒绝";
    QTest::newRow("action over 1 MiB")
        << QByteArray("POST /App/addNoticeCon HTTP/1.1") << mib + 1 << 413 << "提交的内容过多";
    QTest::newRow("100 MB body") << QByteArray("POST /App/addNoticeCon HTTP/1.1") << 100 * mib
                                 << 413 << "提交的内容过多";
    // Uploads have a higher limit than other actions, so the limit has to be chosen by path before
    // the body is read.
    QTest::newRow("upload over 10 MiB") << QByteArray("POST /App/uploadImage?s_time=1 HTTP/1.1")
                                        << PictureStore::kMaxBytes + 1 << 413 << "图片不能超过10MB";
    // The empty message skips the JSON check, as this address is not under /App/.
    QTest::newRow("AMF gateway over 1 MiB")
        << QByteArray("POST /AMF.aspx HTTP/1.1") << mib + 1 << 413 << QString();
}

// The answer comes as soon as the head is in: the body is never waited for, let alone kept.
void tst_HttpLimits::oversizedBodiesAreRefusedUnread() {
    QFETCH(QByteArray, head);
    QFETCH(qint64, length);
    QFETCH(int, status);
    QFETCH(QString, msg);
    RawHttpClient c(port());
    c.write(head +
            "\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " +
            QByteArray::number(length) + "\r\n\r\n");
    // Only the accepted row sends its body at once. For the others an answer to the head alone
    // proves that the server did not wait.
    if (status == 200)
        c.write(QByteArray(length, 'a'));
    const RawHttpClient::Answer answer = c.next(10000);
    QCOMPARE(answer.status, status);
    if (!msg.isEmpty())
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("msg").toString(), msg);
    if (status == 413) {
        // The connection cannot be kept: bytes of the announced body could still arrive and would
        // be taken for the next request.
        QCOMPARE(answer.header("connection"), QByteArray("close"));
        // A client that sends its body anyway has it read and dropped, then the door shut.
        if (length <= HttpConnection::kMaxDrain) {
            c.write(QByteArray(length, 'a'));
            QVERIFY(c.waitClosed(10000));
        }
    }
}

void tst_HttpLimits::malformedRequestsAreRefused_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n\r\n") << 400;
    // The request line is well formed and only the version is unsupported, hence 505 and not 400.
    QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n") << 400;
    // A lenient conversion would read "1x" as 1 and wait for a body.
    QTest::newRow("length not a number")
        << QByteArray("POST /App/login HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << 400;
    // With two different lengths it is undecided where the body ends and the next request begins.
    QTest::newRow("two lengths")
        << QByteArray("POST /App/login HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
        << 400;
    QTest::newRow("chunked body")
        << QByteArray("POST /App/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
        << 501;
    // The single header has 17408 bytes, over the limit of 16384. The same excess in the request
    // line below is told apart by status 414.
    QTest::newRow("head over 16 KiB")
        << "GET / HTTP/1.1\r\nX: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n"
        << 431;
    QTest::newRow("request line over 16 KiB")
        << "GET /" + QByteArray(17 * 1024, 'a') + " HTTP/1.1\r\n\r\n"
        << 414;
}

void tst_HttpLimits::malformedRequestsAreRefused() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawHttpClient c(port());
    c.write(request);
    QCOMPARE(c.next().status, status);
    // After a malformed request there is no reliable start of a next one, so the connection has to
    // end.
    QVERIFY(c.waitClosed());
}

void tst_HttpLimits::connectionsFromOneAddressAreCapped() {
    HttpListener *listener = m_server->server().httpListener();
    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int i = 0; i < kPerAddress; ++i) {
        idle.push_back(std::make_unique<RawHttpClient>(port()));
        QVERIFY(idle.back()->waitConnected());
    }
    // A connection completed on the client's side may not have been counted yet. Without this wait
    // the next client could come before the cap is reached.
    QTRY_COMPARE(listener->connectionCount(), kPerAddress);
    // One more from the same address is turned away at once.
    RawHttpClient extra(port());
    // The client has written nothing, so the refusal answers the connection itself and not a
    // request.
    QCOMPARE(extra.next().status, 503);
    QVERIFY(extra.waitClosed());
    // Another address is still served.
    RawHttpClient neighbour(port(), QHostAddress(QStringLiteral("127.0.0.2")));
    neighbour.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    // This is the fifth open connection, so the cap of four cannot be one on the total.
    QCOMPARE(neighbour.next().status, 200);
    // Once one of the first leaves, its place is free again.
    idle.front()->close();
    // The count falls from five to four, three idle clients and the neighbour. Only then is there
    // room for another connection from the first address.
    QTRY_COMPARE(listener->connectionCount(), kPerAddress);
    RawHttpClient later(port());
    later.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(later.next().status, 200);
    // Turning clients away must not cost the others their connections. The first one is left out
    // because the test closed it itself.
    for (const auto &c : idle)
        QVERIFY(c.get() == idle.front().get() || c->isOpen());
}

QTEST_GUILESS_MAIN(tst_HttpLimits)
#include "tst_httplimits.moc"
