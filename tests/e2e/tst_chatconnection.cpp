/*
 * Runs the client's chat connection against an in-process server and checks what arrives at both
 * ends. Each test builds its own server and client fixtures, logs an account in and then starts
 * SocketAliveManager, which is what makes ChatSocket connect; until then nothing leaves the
 * client. ChatLinePeer plays the other party on a connection of its own. Results are read from
 * ChatEvents signals, the stored messages and the outbox. The client side is reached through
 * static calls and shared instances, so spies have to be in place before the step that raises
 * their signals.
 */
#include "ChatLinePeer.h"
#include "NetClientFixture.h"
#include "ServerFixture.h"
#include "SilentTcpPort.h"

#include "net/ChatEvents.h"
#include "net/ChatOutbox.h"
#include "net/ChatSocket.h"
#include "net/SocketAliveManager.h"
#include "net/socket/ClientTcpSocket.h"
#include "server/ChatServer.h"
#include "shell/DataManager.h"
#include "shell/ShareObjectManager.h"

#include <QtTest>

namespace {

// Seven values, with the text at index 2 and the receiver at index 3. The outbox test relies on
// this length: a queued entry is this list with the guid appended as an eighth value.
QVariantList message(const QString &text, const QString &to) {
    return {2, 1, text, to, 0, QString(), QString()};
}

// Stops the server and starts it again later on the same ports and data.
struct Outage {
    // The ports are read from the running server before stop() and written over those in the
    // copied options, so that the restarted server is found where the client already looks for it.
    explicit Outage(ServerFixture &s) : server(s), options(s.options()) {
        options.httpPort = s.server().httpPort();
        options.chatPort = s.server().chatPort();
        s.server().stop();
    }
    // Has to be called by the test, as leaving the scope restarts nothing. False means that the
    // server did not start.
    bool end() { return server.server().start(options); }
    ServerFixture &server;
    ServerOptions options;
};

ChatServer *chat(ServerFixture &s) {
    return s.server().chatServer();
}

} // namespace

class TestChatConnection : public QObject {
    Q_OBJECT

private slots:
    void keeperMakesOneAttemptAtATime() {
        ServerFixture server;
        QVERIFY(server.start());
        SilentTcpPort silent;
        QVERIFY(silent.isValid());
        // The chat port given here is the silent one, so log-in works against the real server
        // while the chat connection never gets beyond its attempt.
        NetClientFixture app(server, silent.port());
        app.login(QStringLiteral("teacher1"));

        SocketAliveManager *keeper = SocketAliveManager::start();
        QSignalSpy ticks(keeper, &SocketAliveManager::ticked);
        qsizetype tickOfAttempt = -1;
        // Records how many ticks had been counted when an attempt began. The first tick is counted
        // before its attempt, which gives 1; a second attempt at tick 4 would overwrite that with
        // 4, so the later comparison with 1 also proves that there was none.
        QObject::connect(keeper, &SocketAliveManager::attempting,
                         [&] { tickOfAttempt = ticks.size(); });
        QCOMPARE(tickOfAttempt, -1); // nothing before the first tick
        QTRY_COMPARE(tickOfAttempt, 1);
        QVERIFY(SocketAliveManager::connecting());
        // The attempt hangs: later ticks start no second one.
        QTRY_VERIFY(ticks.size() >= 6);
        QCOMPARE(tickOfAttempt, 1);
        QVERIFY(ChatSocket::client()->connecting());

        // Logout: the hanging attempt is given up and nothing ticks any more.
        ChatSocket::close();
        SocketAliveManager::stop();
        QVERIFY(!SocketAliveManager::connecting());
        QVERIFY(!ChatSocket::client()->connecting());
        // The old pointer is still read after stop(), so stop() must not delete the manager on the
        // spot.
        QVERIFY(!keeper->isActive());
        QCOMPARE(SocketAliveManager::running(), nullptr);

        // A new manager replaces the old one and starts over.
        SocketAliveManager *next = SocketAliveManager::start();
        QCOMPARE(SocketAliveManager::running(), next);
        QSignalSpy attempts(next, &SocketAliveManager::attempting);
        QTRY_COMPARE(attempts.size(), 1);
    }

    void receivedMessagesAreFiled() {
        ServerFixture server;
        QVERIFY(server.start());
        ChatLinePeer parent;
        QVERIFY(parent.logIn(server.server().chatPort(), QStringLiteral("parent1"),
                             server.tokenOf(QStringLiteral("parent1"))));
        QTRY_VERIFY(chat(server)->isOnline(QStringLiteral("parent1")));
        // Kept for the teacher, who is offline.
        QSignalSpy routed(chat(server), &ChatServer::messageRouted);
        parent.send(message(QStringLiteral("早上好"), QStringLiteral("teacher1")));
        // Waiting here makes sure the server has handled the message before the teacher connects;
        // otherwise it could arrive as a live message and the kept path would go untested.
        QTRY_COMPARE(routed.size(), 1);

        NetClientFixture app(server);
        app.login(QStringLiteral("teacher1"));
        ChatEvents &events = ChatEvents::instance();
        // Both spies exist before the connection starts, because kept records arrive right after
        // the log-in.
        QSignalSpy history(&events, &ChatEvents::historyChanged);
        QSignalSpy received(&events, &ChatEvents::messageReceived);
        SocketAliveManager::start();
        QTRY_VERIFY(chat(server)->isOnline(QStringLiteral("teacher1")));
        QTRY_COMPARE(history.size(), 1);
        QCOMPARE(received.size(), 1); // kept records reach the open chat too
        QJsonArray stored = DataManager::getChatMessageUser(QStringLiteral("parent1"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][QStringLiteral("Content")].toString(), QStringLiteral("早上好"));
        QCOMPARE(stored[0][QStringLiteral("SenderName")].toString(), QStringLiteral("张伟"));

        parent.send(message(QStringLiteral("收到请回复"), QStringLiteral("teacher1")));
        QTRY_COMPARE(received.size(), 2);
        // Compared without waiting, as received is after the first message: one incoming record
        // has to raise both signals before control returns to the test.
        QCOMPARE(history.size(), 2);
        const QJsonObject record = received[1][0].toJsonObject();
        QCOMPARE(record[QStringLiteral("Content")].toString(), QStringLiteral("收到请回复"));
        stored = DataManager::getChatMessageUser(QStringLiteral("parent1"));
        QCOMPARE(stored.size(), 2);
        QVERIFY(!record[QStringLiteral("guid")].toString().isEmpty());
        // The open chat and the store must carry the same guid, or the two could not be matched as
        // one message.
        QCOMPARE(record[QStringLiteral("guid")], stored[1][QStringLiteral("guid")]);

        // Every new connection logs in again.
        {
            Outage outage(server);
            // The client has to notice the loss before the server returns. Nobody calls log-in
            // again here, so being online afterwards shows that the running manager reconnected by
            // itself.
            QTRY_VERIFY(!ChatSocket::connected());
            QVERIFY(outage.end());
        }
        QTRY_VERIFY(chat(server)->isOnline(QStringLiteral("teacher1")));
    }

    void messagesTypedOfflineGoOutOnceAfterReconnecting() {
        ServerFixture server;
        QVERIFY(server.start());
        auto parent = std::make_unique<ChatLinePeer>();
        QVERIFY(parent->logIn(server.server().chatPort(), QStringLiteral("parent1"),
                              server.tokenOf(QStringLiteral("parent1"))));
        QTRY_VERIFY(chat(server)->isOnline(QStringLiteral("parent1")));

        NetClientFixture app(server);
        const QJsonObject user = app.login(QStringLiteral("teacher1"));
        ChatEvents &events = ChatEvents::instance();
        QSignalSpy queued(&events, &ChatEvents::messageQueued);
        QSignalSpy sent(&events, &ChatEvents::messageSent);

        // Not connected yet: the message waits in the store, shown as sending.
        ChatSocket::send(message(QStringLiteral("离线时写的"), QStringLiteral("parent1")),
                         {QStringLiteral("G1")});
        QCOMPARE(queued.size(), 1);
        QVERIFY(ChatSocket::isPending(QStringLiteral("G1")));
        // The store key ends in the user's mobile number, which keeps the outboxes of different
        // accounts apart.
        const QString key =
            QStringLiteral("ChatOutbox") + user[QStringLiteral("mobile")].toString();
        QVERIFY(ShareObjectManager::read(key).toString().contains(QStringLiteral("离线时写的")));

        SocketAliveManager::start();
        QTRY_COMPARE(parent->contents(), QStringList{QStringLiteral("离线时写的")});
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent[0][0].toString(), QStringLiteral("G1"));
        // Checked without waiting: the entry has to be gone by the time messageSent is seen.
        QVERIFY(!ChatSocket::isPending(QStringLiteral("G1")));
        QVERIFY(ChatOutbox::entries().isEmpty());
        // An emptied outbox removes its key and leaves no empty list behind.
        QVERIFY(ShareObjectManager::read(key).isNull());

        // The server goes away; what is typed meanwhile goes out once it is back.
        {
            Outage outage(server);
            // Without this wait the message could be written to the dying connection instead of
            // being queued.
            QTRY_VERIFY(!ChatSocket::connected());
            ChatSocket::send(message(QStringLiteral("服务器停了"), QStringLiteral("parent1")),
                             {QStringLiteral("G2")});
            QVERIFY(ChatSocket::isPending(QStringLiteral("G2")));
            QVERIFY(outage.end());
        }
        // A fresh peer starts with empty contents, so the list compared below holds only G2 and
        // G3, and a repeated G2 would show up as an extra entry.
        parent = std::make_unique<ChatLinePeer>();
        QVERIFY(parent->logIn(server.server().chatPort(), QStringLiteral("parent1"),
                              server.tokenOf(QStringLiteral("parent1"))));
        QTRY_COMPARE(sent.size(), 2);
        QCOMPARE(sent[1][0].toString(), QStringLiteral("G2"));
        QTRY_VERIFY(chat(server)->isOnline(QStringLiteral("parent1")));
        // Sent while connected, it goes straight out, after the earlier one and no copy of it.
        ChatSocket::send(message(QStringLiteral("第三条"), QStringLiteral("parent1")),
                         {QStringLiteral("G3")});
        QTRY_COMPARE(parent->contents(),
                     (QStringList{QStringLiteral("服务器停了"), QStringLiteral("第三条")}));
        QTRY_COMPARE(sent.size(), 3);
        // Only G1 and G2 were queued; G3 raised messageSent without messageQueued.
        QCOMPARE(queued.size(), 2);
        QVERIFY(ChatOutbox::entries().isEmpty());
    }

    void outboxSurvivesARestartOfTheApplication() {
        ServerFixture server;
        QVERIFY(server.start());
        NetClientFixture app(server);
        app.login(QStringLiteral("teacher1"));
        // The manager has not been started in this test, so the message can only go to the outbox.
        ChatSocket::send(message(QStringLiteral("关机前写的"), QStringLiteral("parent2")),
                         {QStringLiteral("G9")});

        app.restartApp();
        app.login(QStringLiteral("teacher1"));
        QVERIFY(ChatSocket::isPending(QStringLiteral("G9")));
        QCOMPARE(ChatOutbox::entries().first().params,
                 message(QStringLiteral("关机前写的"), QStringLiteral("parent2")) +
                     QVariantList{QStringLiteral("G9")});
        // Another account has its own outbox.
        app.login(QStringLiteral("teacher2"));
        QVERIFY(!ChatSocket::isPending(QStringLiteral("G9")));
        // The outbox follows the account logged in, so teacher1 has to be back before the
        // connection starts or G9 would stay behind.
        app.login(QStringLiteral("teacher1"));

        QSignalSpy sent(&ChatEvents::instance(), &ChatEvents::messageSent);
        SocketAliveManager::start();
        // The receiver is offline at this point, so messageSent stands for the server having taken
        // the message, not for its delivery.
        QTRY_COMPARE(sent.size(), 1);
        // Kept by the server for the offline receiver.
        ChatLinePeer parent;
        QVERIFY(parent.logIn(server.server().chatPort(), QStringLiteral("parent2"),
                             server.tokenOf(QStringLiteral("parent2"))));
        QTRY_COMPARE(parent.contents(), QStringList{QStringLiteral("关机前写的")});
    }
};

QTEST_GUILESS_MAIN(TestChatConnection)
#include "tst_chatconnection.moc"
