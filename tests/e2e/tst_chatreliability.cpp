// Nothing lost and nothing twice, against the real kidlark-server binary run as a child
// process: killed (kill -9) during bursts, connections reset after log-in, a receiver that
// stops reading, the application stopped with its outbox full, and the listener out of file
// handles. Every message text is unique, so that what arrives can be counted; the receivers
// are accounts the demo data greets with no waiting message.
#include "ChatCounts.h"
#include "ServerProcess.h"
#include "WireChatClient.h"

#include "net/ChatOutbox.h"
#include "net/ChatSocket.h"
#include "net/SocketAliveManager.h"
#include "shell/AppContext.h"
#include "shell/Session.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ChatCounts;

class TestChatReliability : public QObject {
    Q_OBJECT

private slots:
    void killDuringABurstLosesNothing_data();
    void killDuringABurstLosesNothing();
    void resetRightAfterLogInKeepsTheKeptMessages();
    void receiverThatStopsReadingGetsEverythingLater();
    void applicationStoppedWithAFullOutbox();
    void listenerOutOfFileHandlesAcceptsAgain();
};

void TestChatReliability::killDuringABurstLosesNothing_data() {
    QTest::addColumn<bool>("receiverOnline");
    QTest::newRow("online receiver") << true;
    QTest::newRow("offline receiver") << false;
}

void TestChatReliability::killDuringABurstLosesNothing() {
    QFETCH(bool, receiverOnline);
    QTemporaryDir data;
    ServerProcess server(data.path());
    QVERIFY(server.start());
    WireChatClient teacher(QStringLiteral("teacher1"));
    WireChatClient parent(QStringLiteral("parent5"));
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    if (receiverOnline)
        connectAndWait(server, parent, QStringLiteral("parent5"));

    constexpr int kCount = 4000;
    const QStringList sent =
        texts(receiverOnline ? QStringLiteral("在线") : QStringLiteral("离线"), kCount);
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent5"));
    // Killed while the burst is being stored.
    QVERIFY(QTest::qWaitFor([&] { return teacher.storedAnswers() >= kCount / 8; }, kWaitMs));
    server.kill();
    const int answeredBeforeKill = teacher.storedAnswers();
    qInfo() << "stored before the kill:" << answeredBeforeKill << "of" << kCount
            << "filed by the receiver:" << parent.filed();

    QVERIFY(server.start());
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    connectAndWait(server, parent, QStringLiteral("parent5"));
    QVERIFY(QTest::qWaitFor([&] { return teacher.unanswered() == 0; }, kWaitMs));
    expectAllOnce(parent, sent);
    qInfo() << "copies sent again and dropped by MsgId:" << parent.repeatedCopies();
}

void TestChatReliability::resetRightAfterLogInKeepsTheKeptMessages() {
    QTemporaryDir data;
    ServerProcess server(data.path());
    QVERIFY(server.start());
    WireChatClient teacher(QStringLiteral("teacher1"));
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    constexpr int kCount = 2000;
    const QStringList sent = texts(QStringLiteral("重置"), kCount);
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent3"));
    QVERIFY(QTest::qWaitFor([&] { return teacher.unanswered() == 0; }, kWaitMs));

    WireChatClient parent(QStringLiteral("parent3"));
    parent.resetAfterLogIn = true;
    connectAndWait(server, parent, QStringLiteral("parent3"));
    QVERIFY(QTest::qWaitFor([&] { return parent.disconnects() > 0 || !parent.isConnected(); },
                            kWaitMs));
    QCOMPARE(parent.filed(), 0);

    parent.resetAfterLogIn = false;
    connectAndWait(server, parent, QStringLiteral("parent3"));
    expectAllOnce(parent, sent);

    // Acknowledged now: the next log-in brings nothing again, only what is sent after it.
    WireChatClient again(QStringLiteral("parent3"));
    connectAndWait(server, again, QStringLiteral("parent3"));
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    teacher.send(QStringLiteral("最后一条"), QStringLiteral("parent3"));
    expectAllOnce(again, {QStringLiteral("最后一条")});
}

void TestChatReliability::receiverThatStopsReadingGetsEverythingLater() {
    QTemporaryDir data;
    ServerProcess server(data.path());
    QVERIFY(server.start());
    WireChatClient teacher(QStringLiteral("teacher1"));
    WireChatClient parent(QStringLiteral("parent2"));
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    connectAndWait(server, parent, QStringLiteral("parent2"));
    parent.setReading(false);

    // Each message about 3 MB as a frame: the server's 64 MiB for one receiver are past
    // well before the last.
    constexpr int kCount = 30;
    QStringList sent;
    for (int i = 0; i < kCount; ++i)
        sent << text(QStringLiteral("大"), i) + QString(1000000, QChar(0x597D));
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent2"));
    QVERIFY(QTest::qWaitFor([&] { return server.output().contains("does not read"); }, kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return teacher.unanswered() == 0; }, kWaitMs));

    parent.setReading(true);
    connectAndWait(server, parent, QStringLiteral("parent2"));
    expectAllOnce(parent, sent);
}

void TestChatReliability::applicationStoppedWithAFullOutbox() {
    QTemporaryDir data;
    QTemporaryDir profile;
    ServerProcess server(data.path());
    QVERIFY(server.start());
    const QString ini = server.writeClientConfig(profile.path());
    WireChatClient parent(QStringLiteral("parent2"));
    connectAndWait(server, parent, QStringLiteral("parent2"));

    const LoginUser teacher = LoginUser::fromJson(
        {{"user", "teacher1"}, {"realname", "李静"}, {"mobile", "13800000001"}});
    constexpr int kCount = 300;
    const QStringList sent = texts(QStringLiteral("应用"), kCount);
    int waitingAtTheStop = 0;
    {
        auto app = std::make_unique<AppContext>(AppContext::Options{profile.path(), ini});
        SocketAliveManager::setInterval(40);
        Session::current().applyLogin(teacher, server.tokenOf(QStringLiteral("teacher1")));
        SocketAliveManager::start();
        QVERIFY(QTest::qWaitFor([] { return ChatSocket::connected(); }, kWaitMs));
        for (int i = 0; i < kCount; ++i)
            ChatSocket::send({2, 1, sent[i], QStringLiteral("parent2"), 0, QString(), QString()},
                             {QStringLiteral("own-%1").arg(i)});
        // Stopped with the lines written and no answer read: no clean shutdown.
        waitingAtTheStop = int(ChatOutbox::entries().size());
        app.reset();
    }
    QCOMPARE(waitingAtTheStop, kCount);
    // The server stores what reached it (unless the stop reset the connection first); the
    // application does not know which.
    (void)QTest::qWaitFor([&] { return parent.filed() > 0; }, 5000);
    qInfo() << "filed before the application started again:" << parent.filed() << "of" << kCount;

    AppContext app(AppContext::Options{profile.path(), ini});
    SocketAliveManager::setInterval(40);
    Session::current().applyLogin(teacher, server.tokenOf(QStringLiteral("teacher1")));
    QCOMPARE(int(ChatOutbox::entries().size()), waitingAtTheStop);
    SocketAliveManager::start();
    QVERIFY(QTest::qWaitFor([] { return ChatOutbox::entries().isEmpty(); }, kWaitMs));
    expectAllOnce(parent, sent);
}

void TestChatReliability::listenerOutOfFileHandlesAcceptsAgain() {
    QTemporaryDir data;
    ServerProcess server(data.path());
    QVERIFY(server.start(64));
    // More connections than handles, from several addresses so that the cap per address is
    // not what stops them.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 120; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i / 40)));
        s->connectToHost(QHostAddress::LocalHost, server.chatPort());
        flood.push_back(std::move(s));
    }

    QVERIFY2(QTest::qWaitFor([&] { return server.output().contains("cannot accept"); }, kWaitMs),
             qPrintable(server.output().right(2000)));

    // Handles come free; the chat service answers again.
    flood.clear();
    WireChatClient teacher(QStringLiteral("teacher1"));
    WireChatClient parent(QStringLiteral("parent2"));
    connectAndWait(server, teacher, QStringLiteral("teacher1"));
    connectAndWait(server, parent, QStringLiteral("parent2"));
    teacher.send(QStringLiteral("又能收到了"), QStringLiteral("parent2"));
    expectAllOnce(parent, {QStringLiteral("又能收到了")});
    // One line when it pauses and one when it accepts again, however often an accept failed
    // meanwhile (the handles freed may be taken again by connections still queued).
    const QString log = server.output();
    QVERIFY(log.count("cannot accept") >= 1);
    QCOMPARE(log.count("cannot accept"), log.count("accepting connections again"));
}

QTEST_GUILESS_MAIN(TestChatReliability)
#include "tst_chatreliability.moc"
