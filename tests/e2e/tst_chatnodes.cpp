// Chat across two kidlark-server nodes on one PostgreSQL database (the test cluster that
// scripts/test starts): a message reaches its receiver on the other node, in a group too, kept
// messages wait in the database for a log-in on either node, and a node killed (kill -9) in a
// burst loses nothing and stores nothing twice. Skipped without a cluster.
#include "ChatCounts.h"
#include "ServerProcess.h"
#include "TestDatabase.h"
#include "WireChatClient.h"

#include "server/Database.h"
#include "server/DatabaseAddress.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ChatCounts;

namespace {

// The demo data's own group of parent1, parent2 and teacher1.
constexpr qint64 kFreeGroup = 3;

// Logs the client in on node with a session opened on another node (or the same).
void logInOn(ServerProcess &node, ServerProcess &sessionFrom, WireChatClient &client,
             const QString &account) {
    client.setToken(sessionFrom.tokenOf(account));
    const qsizetype before = logIns(node, account);
    client.connectTo(node.chatPort());
    QVERIFY2(loggedIn(node, account, before), qPrintable(account));
}

} // namespace

class TestChatNodes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void oneToOneAcrossNodes();
    void groupAcrossNodes();
    void keptMessagesWaitForALogInOnEitherNode();
    void brokenListeningConnectionMissesNothing();
    void nodeStopsWhenItsDatabaseConnectionBreaks();
    void nodeKilledDuringABurstLosesNothing_data();
    void nodeKilledDuringABurstLosesNothing();

private:
    // Two nodes on one database and one pictures folder, both up.
    bool startNodes();
    // Copies the account has not acknowledged, as the nodes' database holds them.
    int pendingCopies(const QString &account);

    std::unique_ptr<QTemporaryDir> m_data;
    Database m_db;
    std::unique_ptr<ServerProcess> m_a;
    std::unique_ptr<ServerProcess> m_b;
};

void TestChatNodes::init() {
    if (TestDatabase::cluster().isEmpty())
        QSKIP("no PostgreSQL test cluster (KIDLARK_TEST_POSTGRES); scripts/test starts one");
    QVERIFY(startNodes());
}

bool TestChatNodes::startNodes() {
    m_db.close();
    m_b.reset();
    m_a.reset();
    m_data = std::make_unique<QTemporaryDir>();
    m_a = std::make_unique<ServerProcess>(m_data->path());
    m_b = std::make_unique<ServerProcess>(m_data->path(), *m_a);
    return !m_a->database().isEmpty() && m_a->start() && m_b->start();
}

int TestChatNodes::pendingCopies(const QString &account) {
    if (!m_db.isOpen()) {
        QString error;
        const auto address = DatabaseAddress::parse(m_a->database(), &error);
        if (!address || !m_db.open(*address, &error))
            return -1;
    }
    return m_db.scalar("SELECT COUNT(*) FROM chat_pending WHERE account = ?", {account}).toInt();
}

void TestChatNodes::oneToOneAcrossNodes() {
    WireChatClient teacher(QStringLiteral("teacher2"));
    WireChatClient parent(QStringLiteral("parent5"));
    connectAndWait(*m_a, teacher, QStringLiteral("teacher2"));
    connectAndWait(*m_b, parent, QStringLiteral("parent5"));

    const QStringList there = texts(QStringLiteral("甲到乙"), 200);
    for (const QString &t : there)
        teacher.send(t, QStringLiteral("parent5"));
    expectAllOnce(parent, there);
    const QStringList back = texts(QStringLiteral("乙到甲"), 200);
    for (const QString &t : back)
        parent.send(t, QStringLiteral("teacher2"));
    expectAllOnce(teacher, back);
    QCOMPARE(parent.repeatedCopies() + teacher.repeatedCopies(), 0);
}

void TestChatNodes::groupAcrossNodes() {
    WireChatClient parent1(QStringLiteral("parent1"));
    WireChatClient parent2(QStringLiteral("parent2"));
    WireChatClient teacher(QStringLiteral("teacher1"));
    connectAndWait(*m_a, parent1, QStringLiteral("parent1"));
    connectAndWait(*m_b, parent2, QStringLiteral("parent2"));
    // One receiver on the sender's node, one on the other.
    connectAndWait(*m_a, teacher, QStringLiteral("teacher1"));
    // The demo's welcome messages first: two for parent1, one for teacher1.
    QVERIFY(QTest::qWaitFor([&] { return parent1.filed() == 2 && teacher.filed() == 1; }, kWaitMs));

    const QStringList sent = texts(QStringLiteral("群聊"), 100);
    for (const QString &t : sent)
        parent2.sendToGroup(t, kFreeGroup, {QStringLiteral("parent1"), QStringLiteral("teacher1")});
    for (WireChatClient *receiver : {&parent1, &teacher}) {
        QVERIFY(QTest::qWaitFor([&] { return receiver->filed() >= 100; }, kWaitMs));
        QVERIFY(
            QTest::qWaitFor([&] { return receiver->contents().endsWith(sent.last()); }, kWaitMs));
        QCOMPARE(receiver->contents().mid(receiver->filed() - sent.size()), sent);
        QCOMPARE(receiver->storedTwice(), 0);
    }
    QCOMPARE(parent2.filed(), 0);
}

void TestChatNodes::keptMessagesWaitForALogInOnEitherNode() {
    WireChatClient teacher(QStringLiteral("teacher1"));
    connectAndWait(*m_a, teacher, QStringLiteral("teacher1"));
    const QStringList sent = texts(QStringLiteral("留言"), 300);
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent3"));
    QVERIFY(QTest::qWaitFor([&] { return teacher.unanswered() == 0; }, kWaitMs));

    // The session comes from node A, the log-in goes to node B.
    WireChatClient parent(QStringLiteral("parent3"));
    logInOn(*m_b, *m_a, parent, QStringLiteral("parent3"));
    expectAllOnce(parent, sent);

    // Acknowledged on B (once B has stored the acknowledgements): a log-in on A brings nothing
    // again.
    QVERIFY(
        QTest::qWaitFor([&] { return pendingCopies(QStringLiteral("parent3")) == 0; }, kWaitMs));
    WireChatClient again(QStringLiteral("parent3"));
    logInOn(*m_a, *m_b, again, QStringLiteral("parent3"));
    teacher.send(QStringLiteral("最后一条"), QStringLiteral("parent3"));
    expectAllOnce(again, {QStringLiteral("最后一条")});
}

void TestChatNodes::brokenListeningConnectionMissesNothing() {
    WireChatClient teacher(QStringLiteral("teacher2"));
    WireChatClient parent(QStringLiteral("parent5"));
    connectAndWait(*m_a, teacher, QStringLiteral("teacher2"));
    connectAndWait(*m_b, parent, QStringLiteral("parent5"));
    QVERIFY(pendingCopies(QStringLiteral("parent5")) >= 0); // opens the test's connection
    // The database ends the connections the nodes listen on, as a restart of it would.
    m_db.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE"
                 " datname = current_database() AND application_name = 'kidlark-listen'");

    // Announced while nobody listens; handed over once node B listens again.
    const QStringList sent = texts(QStringLiteral("断线"), 20);
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent5"));
    expectAllOnce(parent, sent);
    QVERIFY(m_b->output().contains("listening for other nodes again"));
    teacher.send(QStringLiteral("又连上了"), QStringLiteral("parent5"));
    expectAllOnce(parent, sent + QStringList{QStringLiteral("又连上了")});
}

void TestChatNodes::nodeStopsWhenItsDatabaseConnectionBreaks() {
    QVERIFY(pendingCopies(QStringLiteral("parent5")) >= 0); // opens the test's connection
    m_db.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE"
                 " datname = current_database() AND application_name = 'kidlark-server' AND"
                 " pid <> pg_backend_pid()");
    QVERIFY(QTest::qWaitFor([&] { return !m_a->isRunning() && !m_b->isRunning(); }, kWaitMs));
    QVERIFY(m_a->output().contains("lost the connection to the database"));
    // Started again, a node serves as before.
    QVERIFY(m_a->start());
    WireChatClient parent(QStringLiteral("parent5"));
    connectAndWait(*m_a, parent, QStringLiteral("parent5"));
}

void TestChatNodes::nodeKilledDuringABurstLosesNothing_data() {
    QTest::addColumn<bool>("senderOnIt");
    QTest::addColumn<bool>("receiverOnIt");
    QTest::newRow("sender's node killed") << true << false;
    QTest::newRow("receiver's node killed") << false << true;
    // Nothing handed over on the one node may live in its memory only.
    QTest::newRow("node of both killed") << true << true;
}

void TestChatNodes::nodeKilledDuringABurstLosesNothing() {
    QFETCH(bool, senderOnIt);
    QFETCH(bool, receiverOnIt);
    ServerProcess &killed = *m_a;
    ServerProcess &survivor = *m_b;
    WireChatClient teacher(QStringLiteral("teacher1"));
    WireChatClient parent(QStringLiteral("parent5"));
    connectAndWait(senderOnIt ? killed : survivor, teacher, QStringLiteral("teacher1"));
    connectAndWait(receiverOnIt ? killed : survivor, parent, QStringLiteral("parent5"));

    constexpr int kCount = 3000;
    const QStringList sent =
        texts(QStringLiteral("节点%1%2").arg(senderOnIt).arg(receiverOnIt), kCount);
    for (const QString &t : sent)
        teacher.send(t, QStringLiteral("parent5"));
    QVERIFY(QTest::qWaitFor([&] { return teacher.storedAnswers() >= kCount / 8; }, kWaitMs));
    killed.kill();
    qInfo() << "stored before the kill:" << teacher.storedAnswers() << "of" << kCount
            << "filed by the receiver:" << parent.filed();

    // Whoever was on the killed node reconnects to the other one.
    if (senderOnIt)
        connectAndWait(survivor, teacher, QStringLiteral("teacher1"));
    if (receiverOnIt)
        connectAndWait(survivor, parent, QStringLiteral("parent5"));
    QVERIFY(QTest::qWaitFor([&] { return teacher.unanswered() == 0; }, kWaitMs));
    expectAllOnce(parent, sent);
    qInfo() << "copies sent again and dropped by MsgId:" << parent.repeatedCopies();
}

QTEST_GUILESS_MAIN(TestChatNodes)
#include "tst_chatnodes.moc"
