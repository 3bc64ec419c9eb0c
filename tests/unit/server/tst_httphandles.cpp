#include "RawHttpClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include <sys/resource.h>

// The kidlark-server binary under a low limit of file handles, run out of them by idle
// connections: the HTTP listener pauses, says so once, and serves again once handles are free,
// including the connection that waited meanwhile.
class tst_HttpHandles : public QObject {
    Q_OBJECT

private slots:
    void listenerAcceptsAgainAfterRunningOutOfHandles();
};

namespace {
// About a dozen handles are the server's own; the rest are for connections.
constexpr rlim_t kHandleLimit = 48;
// More than the limit leaves room for, spread over two addresses to stay within the cap per
// address.
constexpr int kIdleConnections = 60;
const QString kStarvedLine = QStringLiteral("out of file handles");
} // namespace

void tst_HttpHandles::listenerAcceptsAgainAfterRunningOutOfHandles() {
    QTemporaryDir data;
    QProcess server;
    server.setProgram(QStringLiteral(KIDLARK_BINARY_DIR "/server/kidlark-server"));
    server.setArguments({"--data", data.path(), "--http-port", "0", "--chat-port", "0"});
    server.setChildProcessModifier([] {
        const rlimit limit{kHandleLimit, kHandleLimit};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    QString out, err;
    connect(&server, &QProcess::readyReadStandardOutput, this,
            [&] { out += QString::fromUtf8(server.readAllStandardOutput()); });
    connect(&server, &QProcess::readyReadStandardError, this,
            [&] { err += QString::fromUtf8(server.readAllStandardError()); });
    server.start();
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    static const QRegularExpression address(QStringLiteral("HTTP http://127\\.0\\.0\\.1:(\\d+)"));
    QTRY_VERIFY_WITH_TIMEOUT(address.match(out).hasMatch(), 20000);
    const quint16 port = quint16(address.match(out).captured(1).toUInt());

    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int i = 0; i < kIdleConnections; ++i)
        idle.push_back(std::make_unique<RawHttpClient>(
            port, QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 2))));
    QTRY_VERIFY_WITH_TIMEOUT(err.contains(kStarvedLine), 20000);

    // A request made while no handle is free waits in the queue...
    RawHttpClient waiting(port, QHostAddress(QStringLiteral("127.0.0.4")));
    waiting.write("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    // ...and is answered once the idle connections are gone, as is any after it.
    idle.clear();
    QCOMPARE(waiting.next(20000).status, 200);
    RawHttpClient fresh(port);
    fresh.write("POST /App/login HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QCOMPARE(fresh.next(20000).status, 200);
    QCOMPARE(err.count(kStarvedLine), 1);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(tst_HttpHandles)
#include "tst_httphandles.moc"
