#include "RawHttpClient.h"
#include "ServerProcess.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

// The kidlark-server binary under a low limit of file handles, run out of them by idle HTTP
// connections: the HTTP listener pauses instead of spinning, says so once, and serves again
// once handles are free, the connection that waited meanwhile included.
class tst_HttpHandles : public QObject {
    Q_OBJECT

private slots:
    void listenerAcceptsAgainAfterRunningOutOfHandles();
};

namespace {
// About a dozen handles are the server's own; the rest are for connections.
constexpr int kHandleLimit = 48;
// More than the limit leaves room for, from two addresses to stay within the cap per address.
constexpr int kIdleConnections = 60;
} // namespace

void tst_HttpHandles::listenerAcceptsAgainAfterRunningOutOfHandles() {
    QTemporaryDir data;
    ServerProcess server(data.path());
    QVERIFY(server.start(kHandleLimit));
    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int i = 0; i < kIdleConnections; ++i)
        idle.push_back(std::make_unique<RawHttpClient>(
            server.httpPort(), QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 2))));
    QTRY_VERIFY_WITH_TIMEOUT(server.output().contains("HTTP server cannot accept"), 20000);

    // A request made while no handle is free waits in the queue...
    RawHttpClient waiting(server.httpPort(), QHostAddress(QStringLiteral("127.0.0.4")));
    waiting.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    // ...and is answered once the idle connections are gone, as is any after it.
    idle.clear();
    QCOMPARE(waiting.next(20000).status, 200);
    RawHttpClient fresh(server.httpPort());
    fresh.write("POST /App/login HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QCOMPARE(fresh.next(20000).status, 200);
    // One line when it pauses and one when it accepts again, however often an accept failed
    // meanwhile.
    const QString log = server.output();
    QVERIFY(log.count("HTTP server cannot accept") >= 1);
    QCOMPARE(log.count("HTTP server cannot accept"),
             log.count("HTTP server accepting connections again"));
}

QTEST_GUILESS_MAIN(tst_HttpHandles)
#include "tst_httphandles.moc"
