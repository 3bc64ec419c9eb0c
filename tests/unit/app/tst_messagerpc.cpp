/*
 * Sends MessageRPC calls to a loopback AMF gateway, decodes what was posted and checks which
 * handlers the answer triggers. A call object deletes itself when it is done, so Gateway::call()
 * waits for its destruction, and anything a test wants from the object has to be read or hooked up
 * beforehand. Handlers, headers, gateway address and connection status are static on MessageRPC
 * and so shared between calls, whereas onCompleted and onError belong to one call.
 */
#include "LoopbackHttpServer.h"
#include "net/amf/ConnectionStatus.h"
#include "net/amf/MessageRPC.h"
#include "protocol/Amf3.h"
#include "protocol/AmfPacket.h"
#include "protocol/Zlib.h"
#include "shell/AppContext.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ServiceName = QStringLiteral("Quarn.Engine.Game.AMF.AmfHandler");

// Wraps a value in a packet with a single message. The ending of kind decides how the client takes
// it: onResult for a normal answer, onStatus for a fault.
QByteArray answer(const QVariant &value, const QString &kind = QStringLiteral("/1/onResult")) {
    protocol::AmfPacket packet;
    packet.messages.append({kind, QStringLiteral("null"), value});
    return protocol::encodeAmfPacket(packet);
}

// The texts of one compressed list argument of Say.
QStringList texts(const QVariant &blob) {
    QStringList out;
    const auto list = protocol::amf3::decode(*protocol::zlib::inflate(blob.toByteArray()));
    for (const QVariant &v : list->toList())
        out.append(QString::fromUtf8(QByteArray::fromBase64(v.toString().toLatin1())));
    return out;
}

struct Gateway {
    QTemporaryDir dir;
    // Uses dir, which is therefore declared first; http comes last and is the first to be
    // destroyed.
    AppContext context{AppContext::Options{dir.path(), {}}};
    LoopbackHttpServer http;
    QString url() const { return http.baseUrl() + QStringLiteral("/AMF.aspx"); }

    // Sends and waits until the call is done with (it deletes itself).
    void call(MessageRPC *rpc) {
        // The spy has to be in place before send(), and rpc must not be used once this method
        // returns.
        QSignalSpy gone(rpc, &QObject::destroyed);
        rpc->send();
        QVERIFY(gone.wait(10000));
    }
};

} // namespace

class TestMessageRPC : public QObject {
    Q_OBJECT

private slots:
    void sendsOneRemotingRequest() {
        Gateway gw;
        gw.http.answer(200, answer(QVariantMap{{"Success", true}}), "application/x-amf");
        MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url());
        gw.call(rpc);

        QCOMPARE(gw.http.requests().size(), 1);
        const LoopbackHttpServer::Request &req = gw.http.requests().first();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.headers.value("content-type"), QByteArray("application/x-amf"));
        const auto packet = protocol::decodeAmfPacket(req.body);
        QVERIFY2(packet.ok(), qPrintable(packet.error()));
        QCOMPARE(packet->messages.size(), 1);
        QCOMPARE(packet->messages[0].targetUri, ServiceName + QStringLiteral(".Say"));
        const QVariantList args = packet->messages[0].body.toList();
        QCOMPARE(args.size(), 2);
        // The header argument is sent even when no headers are set, so the body list is always
        // second.
        QCOMPARE(*protocol::zlib::inflate(args[0].toByteArray()), QByteArray("\x09\x01\x01", 3));
        // The first argument of createRPC leads the body list, ahead of any added parameters.
        QCOMPARE(texts(args[1]), QStringList{QStringLiteral("1")});
    }

    void parametersAndHeadersTravelAsBase64Texts() {
        Gateway gw;
        MessageRPC::setHeaders(QStringLiteral("k"), QStringLiteral("值"));
        // These two static settings replace the service and address that other tests hand to
        // createRPC.
        MessageRPC::setGateway(gw.url());
        MessageRPC::setRemoteService(ServiceName);
        MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"));
        rpc->addParameter(QStringLiteral("token"));
        rpc->addParameter(QStringLiteral("C1,C2"));
        rpc->addParameter(QStringLiteral("小明,小明"));
        // Both lists are read before the call because the object is gone afterwards. A header
        // becomes two neighbouring items, key then value.
        QCOMPARE(texts(rpc->headerBytes()), (QStringList{"k", QStringLiteral("值")}));
        // Commas do not split a parameter: "C1,C2" stays one item, and the order of adding is
        // kept.
        QCOMPARE(texts(rpc->bodyBytes()),
                 (QStringList{"1", "token", "C1,C2", QStringLiteral("小明,小明")}));
        gw.call(rpc);
        QCOMPARE(gw.http.requests().size(), 1);
    }

    void answerHandlersRunInOrder_data() {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("completedSet");
        QTest::addColumn<QStringList>("calls");
        // NoticeType calls for the notice handler and a false Success for the failed handler, in
        // that order, both ahead of the call's own onCompleted. Code 7 reaches the last two.
        QTest::newRow("notice and failure")
            << QVariantMap{{"NoticeType", 2}, {"Success", false}, {"Code", 7}} << true
            << QStringList{"notice", "failed:7", "completed:7"};
        QTest::newRow("plain success")
            << QVariantMap{{"Success", true}, {"Code", 0}} << true << QStringList{"completed:0"};
        // The answer is the same as in the first row; leaving onCompleted unset silences the
        // shared handlers too.
        QTest::newRow("no answer hook: nothing at all")
            << QVariantMap{{"NoticeType", 2}, {"Success", false}, {"Code", 7}} << false
            << QStringList{};
    }
    void answerHandlersRunInOrder() {
        QFETCH(QVariantMap, result);
        QFETCH(bool, completedSet);
        QFETCH(QStringList, calls);
        Gateway gw;
        gw.http.answer(200, answer(result), "application/x-amf");
        QStringList seen;
        MessageRPC::noticeHandler() = [&](const Response &) { seen << "notice"; };
        MessageRPC::failedHandler() = [&](int code) {
            seen << QStringLiteral("failed:%1").arg(code);
        };
        MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url());
        rpc->addParameter(QStringLiteral("p"));
        rpc->setClientParam(QStringLiteral("row"), 3);
        if (completedSet) {
            rpc->onCompleted = [&](const Response &r) {
                seen << QStringLiteral("completed:%1").arg(r.code);
                // The answer comes back with what the call was made with: sendParam holds the
                // added parameter without the leading "1", and clientParam the value stored under
                // "row".
                QCOMPARE(r.sendParam, QVariantList{QStringLiteral("p")});
                QCOMPARE(r.clientParam.value("row").toInt(), 3);
            };
        }
        gw.call(rpc);
        QCOMPARE(seen, calls);
    }

    // A fault reaches onError with only its description. The same gateway then serves the closed
    // case, so its request count has to stay at the one from the fault.
    void faultsAndClosedState() {
        Gateway gw;
        gw.http.answer(200,
                       answer(QVariantMap{{"code", "Server.Processing"}, {"description", "bad"}},
                              QStringLiteral("/1/onStatus")),
                       "application/x-amf");
        QString error;
        MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url());
        rpc->onError = [&](const QString &d) { error = d; };
        gw.call(rpc);
        QCOMPARE(error, QStringLiteral("bad"));

        // Closed: nothing is posted; only the closed handler hears of it.
        MessageRPC::connectionStatus() = ConnectionStatus::Closed;
        // No closed handler is set yet, and the call still has to end and delete itself; only the
        // second closed call is counted.
        gw.call(MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url()));
        int closed = 0;
        MessageRPC::setClosedFunc([&] { ++closed; });
        gw.call(MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url()));
        QCOMPARE(closed, 1);
        QCOMPARE(gw.http.requests().size(), 1);
    }

    // An HTTP error must still let the call delete itself, which call() verifies by waiting, and
    // must not pass for a completed answer.
    void unreachableGatewayEndsTheCall() {
        Gateway gw;
        gw.http.answer(500, "oops", "text/plain");
        bool completed = false;
        MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"), ServiceName, gw.url());
        rpc->onCompleted = [&](const Response &) { completed = true; };
        gw.call(rpc);
        QVERIFY(!completed);
    }
};

QTEST_GUILESS_MAIN(TestMessageRPC)
#include "tst_messagerpc.moc"
