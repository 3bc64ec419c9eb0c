/*
 * These tests run a chat server on a loopback port over a SQLite file of their own and talk to it
 * with clients that write command lines and collect the frames they get back. Accounts, sessions
 * and groups come from a directory in memory that init fills anew for each test. A message takes
 * one path throughout: it is read from the sender, stored, handed to the receivers' connections,
 * and kept for each receiver until that receiver acknowledges it. The server's signals tell a test
 * when a command has been dealt with, and flush then shows that nothing more is under way to a
 * client. Most checks that something did not arrive rest on that order: signal first, then flush,
 * then count.
 */
#include "server/ChatServer.h"
#include "server/MemoryChatDirectory.h"

#include "protocol/Amf3.h"
#include "protocol/CommandLine.h"
#include "protocol/FrameReader.h"
#include "protocol/Zlib.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A chat client speaking the wire format: command lines out, frames in.
class Client {
public:
    Client(quint16 port, const QString &account) : account(account) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            // One read may complete several frames or none. What the reader reports as anything
            // but a received frame is added as an invalid value, so that it still shows in the
            // counts.
            for (const auto &ev : reader.feed(socket.readAll()))
                frames.append(ev.kind == protocol::FrameReader::Event::Received ? ev.value()
                                                                                : QVariant());
        });
        // This returns before the connection stands. The socket holds on to what is written
        // meanwhile, so a test may send at once.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QVariantList &params) { socket.write(protocol::encodeCommandLine({}, params)); }

    QString account;
    QTcpSocket socket;
    protocol::FrameReader reader;
    QVariantList frames;
};

QVariantMap body(const QVariant &frame) {
    // Gives an empty map when the body is a list, as in the offline list and the answers to a
    // sender; those are read with toList instead.
    return frame.toMap().value(QStringLiteral("Body")).toMap();
}

QVariantList message(int type, const QString &content, const QString &receivers, qint64 group = 0,
                     const QString &groupName = {}, const QString &groupType = {}) {
    // Index 2 is the content, which routesByAddressing reads back from the command. Tests that
    // want an answer from the server append a guid as an eighth field.
    return {2, type, content, receivers, group, groupName, groupType};
}

QByteArray line(const QByteArray &params) {
    // The headers are well formed whatever is passed in, so a row built with this fails on its
    // params alone.
    const QByteArray headers = protocol::zlib::compress(protocol::amf3::encode(QVariantList()));
    return "QuarnCommandAMF " + headers.toBase64() + ' ' + params.toBase64() + "\r\n";
}

// flush knows its own message by this text, so no message of a test may carry it.
const QString kProbe = QStringLiteral("probe-ping");

// The session token each account of the test directory logs in with.
QString tokenOf(const QString &account) {
    return QStringLiteral("session-of-") + account;
}

// Lines the chat server has logged, counted by a message handler for the whole run.
QAtomicInt s_chatLogLines;
// Null also means that the counting handler is not installed yet; init checks this.
QtMessageHandler s_previousHandler = nullptr;

void countChatLog(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    // Messages without a category are passed on uncounted. The counter is atomic because Qt calls
    // the handler on whichever thread logs.
    if (context.category && qstrcmp(context.category, "kidlark.server.chat") == 0)
        s_chatLogLines.ref();
    s_previousHandler(type, context, text);
}

} // namespace

class TestChatServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageFrameAsItsRecordEncodes_data();
    void messageFrameAsItsRecordEncodes();

    void routesByAddressing_data();
    void routesByAddressing();
    void stampsTheSenderFromTheConnection();
    void reachesEveryConnectionOfAReceiver();
    void keepsMessagesForOfflineReceiversAcrossARestart();
    void ignoresBadInputAndKeepsTheConnection_data();
    void ignoresBadInputAndKeepsTheConnection();
    void refusesALogInWithoutALiveSession_data();
    void refusesALogInWithoutALiveSession();
    void dropsAConnectionWhoseLineNeverEnds();
    void dropsAReceiverThatDoesNotReadAndKeepsWhatItMisses();
    void answersTheSenderOnceStoredAndStoresAResendOnce();
    void dropsTheSendersOfWhatCannotBeStored();
    void closingWhileABatchIsWrittenKeepsEveryMessage();
    void acknowledgesOnlyTheOwnCopies();
    void closesConnectionsThatDoNotLogInOrFallSilent();
    void logsBadInputOncePerConnection();
    void capsConnectionsPerAddress();
    void servesWithAnyNumberOfIoThreads_data();
    void servesWithAnyNumberOfIoThreads();
    void commandsQueuedBehindACloseAreNotActedOn();
    void keepsWhatWasQueuedForAReceiverThatWent();

private:
    // A negative number leaves the server's own setting as it is, while 0 is a real choice: no
    // extra thread, all in the server's loop.
    void startServer(int ioThreads = -1);
    Client *connectAs(const QString &account);
    Client *logIn(const QString &account, const QString &claimedName = QStringLiteral("x"));
    // Once this returns, every frame the server wrote to these clients before it has arrived:
    // a probe message sent now reaches each one behind them. The probes are taken off again.
    void flush(const QList<Client *> &clients);

    QTemporaryDir m_dir;
    QString m_connection;
    MemoryChatDirectory m_directory;
    // The server is built on m_directory and on the connection named by m_connection, so it has to
    // go before either is replaced or removed.
    std::unique_ptr<ChatServer> m_server;
    // Held by pointer so that the Client pointers given to the tests stay valid when the vector
    // grows. Clearing it ends all of them at once, m_probe included.
    std::vector<std::unique_ptr<Client>> m_clients;
    Client *m_probe = nullptr;
};

void TestChatServer::init() {
    // Installed once for the run. A second time Qt would return countChatLog as its own
    // predecessor, and it would call itself without end.
    if (!s_previousHandler)
        s_previousHandler = qInstallMessageHandler(countChatLog);
    m_directory = MemoryChatDirectory();
    m_directory.addAccount(QStringLiteral("t_wang"), QStringLiteral("王老师"));
    m_directory.addAccount(QStringLiteral("p_li"), QStringLiteral("李妈妈"));
    m_directory.addAccount(QStringLiteral("p_zhao"), QStringLiteral("赵爸爸"));
    m_directory.addAccount(QStringLiteral("p_sun"), QStringLiteral("孙妈妈"));
    m_directory.addAccount(QStringLiteral("probe"), QStringLiteral("probe"));
    for (const char *account : {"t_wang", "p_li", "p_zhao", "p_sun", "probe"})
        m_directory.addSession(tokenOf(QString::fromLatin1(account)), QString::fromLatin1(account));
    // Class groups list members by personal name, which need not be the account's own.
    m_directory.addGroup({3,
                          QStringLiteral("大一班"),
                          QStringLiteral("class"),
                          {{QStringLiteral("t_wang"), QStringLiteral("王老师")},
                           {QStringLiteral("p_li"), QStringLiteral("李小明")},
                           {QStringLiteral("p_zhao"), QStringLiteral("赵小红")}}});
    // The two groups differ in their members: p_zhao is only in the class group, p_sun only in
    // this one. The routing rows for non-members build on that.
    m_directory.addGroup({7,
                          QStringLiteral("周末出游"),
                          QStringLiteral("free"),
                          {{QStringLiteral("t_wang"), QStringLiteral("王老师")},
                           {QStringLiteral("p_li"), QStringLiteral("李妈妈")},
                           {QStringLiteral("p_sun"), QStringLiteral("孙妈妈")}}});

    // The directory m_dir outlives the single test, so each run of init takes a new connection
    // name and with it a new file; nothing stored by one test is seen by the next.
    static int serial = 0;
    m_connection = QStringLiteral("chat-%1").arg(++serial);
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_dir.filePath(m_connection + QStringLiteral(".sqlite")));
    QVERIFY(db.open());
    startServer();
    // The probe is a connection like the others, so connectionCount is one higher than the clients
    // a test opens itself.
    m_probe = logIn(QStringLiteral("probe"));
}

void TestChatServer::cleanup() {
    // Clients go first, then the server, and the database connection last: Qt wants no user of a
    // connection left when it is removed.
    m_clients.clear();
    m_server.reset();
    QSqlDatabase::database(m_connection).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void TestChatServer::startServer(int ioThreads) {
    m_server = std::make_unique<ChatServer>(m_directory, QSqlDatabase::database(m_connection));
    // Set before listen, so that the number holds from the first connection on.
    if (ioThreads >= 0)
        m_server->setIoThreads(ioThreads);
    QVERIFY(m_server->offlineStore().isReady());
    // Port 0 lets the system choose a free one; connectAs asks the server which it was.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

Client *TestChatServer::connectAs(const QString &account) {
    m_clients.push_back(std::make_unique<Client>(m_server->port(), account));
    return m_clients.back().get();
}

Client *TestChatServer::logIn(const QString &account, const QString &claimedName) {
    // The spy is in place before the command is sent, so the signal cannot be missed.
    QSignalSpy spy(m_server.get(), &ChatServer::loggedIn);
    Client *c = connectAs(account);
    c->send({1, account, claimedName, tokenOf(account)});
    // The macro leaves its function with a plain return when it fails, which a function returning
    // a pointer does not allow; the lambda takes that return. The wait is for this account's
    // signal, not just any log-in.
    [&] { QTRY_VERIFY(spy.contains(QVariantList{account})); }();
    return c;
}

void TestChatServer::flush(const QList<Client *> &clients) {
    QStringList accounts;
    for (Client *c : clients)
        accounts.append(c->account);
    // A single message goes to all the accounts. It is stored like any other and nobody
    // acknowledges it, so each flush also leaves one more kept copy per account, which counts of
    // the offline store must allow for.
    m_probe->send(message(1, kProbe, accounts.join(QLatin1Char(','))));
    const auto probed = [](Client *c) {
        // Only the last frame is looked at: the probe has arrived once it stands behind everything
        // else.
        return !c->frames.isEmpty() && body(c->frames.last()).value("Content") == kProbe;
    };
    for (Client *c : clients) {
        QTRY_VERIFY(probed(c));
        c->frames.removeLast();
    }
}

void TestChatServer::routesByAddressing_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QVariantList>("command");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("one-to-one") << "t_wang" << message(1, "hi", "p_li") << QStringList{"p_li"};
    QTest::newRow("album share to several")
        << "t_wang" << message(4, "cover.jpg|5|3|春游", "p_li,p_zhao")
        << QStringList{"p_li", "p_zhao"};
    QTest::newRow("unknown account dropped")
        << "t_wang" << message(2, "12", "nobody,p_li") << QStringList{"p_li"};
    QTest::newRow("free group, not back to the sender")
        << "p_li" << message(1, "x", "t_wang,p_li,p_sun", 7, "周末出游", "free")
        << QStringList{"t_wang", "p_sun"};
    QTest::newRow("free group drops non-members")
        << "p_li" << message(1, "x", "t_wang,p_zhao", 7, "周末出游", "free")
        << QStringList{"t_wang"};
    // Names are looked up in the group's own list: 李小明 leads to p_li and 赵小红 to p_zhao, while 王老师
    // is the sender and gets nothing back.
    QTest::newRow("class group by personal names")
        << "t_wang" << message(1, "x", "王老师,李小明,赵小红", 3, "大一班", "class")
        << QStringList{"p_li", "p_zhao"};
    // p_li is a member, but under the name 李小明; the account name matches no personal name in the
    // list.
    QTest::newRow("class group by account names reaches nobody")
        << "t_wang" << message(1, "x", "p_li", 3, "大一班", "class") << none;
    QTest::newRow("group the sender is not in")
        << "p_zhao" << message(1, "x", "t_wang,p_li", 7, "周末出游", "free") << none;
    QTest::newRow("unknown group") << "t_wang" << message(1, "x", "p_li", 99, "?", "free") << none;
    // An empty receiver list is not widened to all members of the group.
    QTest::newRow("member list not loaded")
        << "t_wang" << message(1, "x", "", 7, "周末出游", "free") << none;
}

void TestChatServer::routesByAddressing() {
    QFETCH(QString, sender);
    QFETCH(QVariantList, command);
    QFETCH(QStringList, expected);

    QList<Client *> everyone;
    Client *from = nullptr;
    for (const char *account : {"t_wang", "p_li", "p_zhao", "p_sun"}) {
        everyone.append(logIn(QString::fromLatin1(account)));
        if (everyone.last()->account == sender)
            from = everyone.last();
    }
    // Created after the log-ins and before the send, so the spies see this one command only.
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    QSignalSpy ignored(m_server.get(), &ChatServer::commandIgnored);
    from->send(command);
    // The probe comes from another connection, so it is only ordered behind the message
    // once the server has dealt with it.
    QTRY_COMPARE(routed.size() + ignored.size(), 1);
    flush(everyone);

    for (Client *c : everyone) {
        if (expected.contains(c->account)) {
            QCOMPARE(c->frames.size(), 1);
            // The receiver must get the content unchanged, under the account the connection logged
            // in with.
            QCOMPARE(body(c->frames[0]).value("Content"), command[2]);
            QCOMPARE(body(c->frames[0]).value("SenderCode").toString(), sender);
        } else {
            QVERIFY2(c->frames.isEmpty(), qPrintable(c->account));
        }
    }
}

void TestChatServer::stampsTheSenderFromTheConnection() {
    Client *teacher = logIn(QStringLiteral("t_wang"));
    // The false name given at log-in must not show up in any frame; both frames below carry 李妈妈
    // from the directory.
    Client *parent = logIn(QStringLiteral("p_li"), QStringLiteral("冒充的名字"));

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // Whatever the client says about the group, its own name and type go out.
    parent->send(message(1, "早上好", "王老师", 3, "假名", "free"));
    parent->send(message(3, "http://pics/1.jpg", "t_wang"));
    QTRY_COMPARE(teacher->frames.size(), 2);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    for (const QVariant &frame : std::as_const(teacher->frames)) {
        // Map keys come sorted, and comparing the whole list also fails if a frame carries a
        // further key.
        QCOMPARE(frame.toMap().keys(), (QStringList{"Body", "CommandName"}));
        QCOMPARE(frame.toMap().value("CommandName").toString(), QStringLiteral("COMMAND_MESSAGE"));
        const qint64 sent = body(frame).value("SendTime").toLongLong();
        QVERIFY(sent >= before && sent <= after);
    }
    // Every stored message has its id, in the order they were accepted.
    const qint64 first = body(teacher->frames[0]).value("MsgId").toLongLong();
    QVERIFY(first > 0);
    QCOMPARE(body(teacher->frames[1]).value("MsgId").toLongLong(), first + 1);
    QVariantMap group = body(teacher->frames[0]);
    // The two values that differ from run to run are checked above and taken out, so that the rest
    // can be compared as a whole. An added or missing field then fails the test as well.
    group.remove("SendTime");
    group.remove("MsgId");
    // The command said 假名 and free for group 3; what goes out is 大一班 and class. The sender's name
    // is the account's 李妈妈, not the 李小明 that the class group lists.
    QCOMPARE(group, (QVariantMap{{"Type", 1},
                                 {"Content", "早上好"},
                                 {"SenderCode", "p_li"},
                                 {"SenderName", "李妈妈"},
                                 {"Group", 3},
                                 {"GroupName", "大一班"},
                                 {"GroupType", "class"},
                                 {"IsMy", false}}));
    QVariantMap direct = body(teacher->frames[1]);
    direct.remove("SendTime");
    direct.remove("MsgId");
    QCOMPARE(direct, (QVariantMap{{"Type", 3},
                                  {"Content", "http://pics/1.jpg"},
                                  {"SenderCode", "p_li"},
                                  {"SenderName", "李妈妈"},
                                  {"Group", 0},
                                  {"GroupName", ""},
                                  {"GroupType", ""},
                                  {"IsMy", false}}));
}

void TestChatServer::reachesEveryConnectionOfAReceiver() {
    Client *teacher = logIn(QStringLiteral("t_wang"));
    Client *phone = logIn(QStringLiteral("p_li"));
    Client *tablet = logIn(QStringLiteral("p_li"));

    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    teacher->send(message(1, "放学了", "p_li"));
    // The sender's other connection gets no echo of its own message.
    phone->send(message(1, "收到", "t_wang"));
    QTRY_COMPARE(routed.size(), 2);
    // p_li stands twice in the list of accounts here. Each of its connections must still get a
    // single probe, or the counts below would be off by one.
    flush({teacher, phone, tablet});

    QCOMPARE(phone->frames.size(), 1);
    // One frame on the tablet means that it got the teacher's message and no copy of what the
    // phone sent.
    QCOMPARE(tablet->frames.size(), 1);
    QCOMPARE(body(tablet->frames[0]).value("Content").toString(), QStringLiteral("放学了"));
    QCOMPARE(teacher->frames.size(), 1);
}

void TestChatServer::keepsMessagesForOfflineReceiversAcrossARestart() {
    Client *teacher = logIn(QStringLiteral("t_wang"));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    teacher->send(message(1, "一", "p_sun"));
    teacher->send(message(1, "二", "p_li,p_sun", 7, "周末出游", "free"));
    teacher->send(message(2, "3", "p_sun"));
    QTRY_COMPARE(routed.size(), 3);
    // The first number counts live deliveries. The second message had two receivers, both offline,
    // so it reads 0 and 2.
    QCOMPARE(routed[1], (QVariantList{0, 2}));

    // The new server opens the same database file, so what the client gets below can only come
    // from there. The probe went with the other clients and has to log in again before flush can
    // be used.
    m_clients.clear();
    m_server.reset();
    startServer();
    m_probe = logIn(QStringLiteral("probe"));

    Client *parent = logIn(QStringLiteral("p_sun"));
    // All that waits comes in one list frame right after the log-in, not as a frame for each
    // message.
    QTRY_COMPARE(parent->frames.size(), 1);
    const QVariantMap list = parent->frames[0].toMap();
    QCOMPARE(list.value("ActionCode").toInt(), 1);
    const QVariantList records = list.value("Body").toList();
    QCOMPARE(records.size(), 3);
    QStringList contents;
    for (const QVariant &r : records)
        contents.append(r.toMap().value("Content").toString());
    QCOMPARE(contents, (QStringList{"一", "二", "3"}));
    QCOMPARE(records[1].toMap().value("Group").toInt(), 7);
    QCOMPARE(records[1].toMap().value("GroupType").toString(), QStringLiteral("free"));
    QCOMPARE(records[2].toMap().value("Type").toInt(), 2);
    QCOMPARE(records[0].toMap().value("SenderName").toString(), QStringLiteral("王老师"));

    // Kept until acknowledged: the next log-in gets what was not; the other receiver of the
    // group message still has its copy.
    QSignalSpy acked(m_server.get(), &ChatServer::acknowledged);
    // Acknowledges the first and third message in one command, which gives one signal for both
    // ids. The second stays, and the store counts 1.
    parent->send({3, records[0].toMap().value("MsgId"), records[2].toMap().value("MsgId")});
    QTRY_COMPARE(acked.size(), 1);
    QCOMPARE(m_server->offlineStore().count("p_sun"), 1);
    // A second connection of the same account, with the first still open: the list depends on what
    // is stored, not on whether the account was online already.
    Client *again = logIn(QStringLiteral("p_sun"));
    QTRY_COMPARE(again->frames.size(), 1);
    const QVariantList rest = again->frames[0].toMap().value("Body").toList();
    QCOMPARE(rest.size(), 1);
    QCOMPARE(rest[0].toMap().value("Content").toString(), QStringLiteral("二"));

    again->send({3, rest[0].toMap().value("MsgId")});
    QTRY_COMPARE(acked.size(), 2);
    QCOMPARE(m_server->offlineStore().count("p_sun"), 0);
    // The group message had one copy for each receiver, and an acknowledgement by p_sun takes only
    // its own.
    QCOMPARE(m_server->offlineStore().count("p_li"), 1);
    Client *last = logIn(QStringLiteral("p_sun"));
    flush({last});
    // With nothing waiting there is no frame at all, not an empty list. The flush before this
    // makes sure that none is still on its way.
    QVERIFY(last->frames.isEmpty());
}

void TestChatServer::ignoresBadInputAndKeepsTheConnection_data() {
    QTest::addColumn<bool>("loggedInFirst");
    QTest::addColumn<QByteArray>("bad");

    const auto cmd = [](const QVariantList &params) {
        return protocol::encodeCommandLine({}, params);
    };
    QTest::newRow("not a command line") << false << QByteArray("hello\r\n");
    // The rows go through the decoding step by step: prefix, base64, zlib, AMF, the shape of the
    // params, then the command's own fields. Each is well formed up to the step it is meant to
    // fail at.
    QTest::newRow("wrong prefix") << false
                                  << cmd({1, "t_wang", "x"}).replace("QuarnCommandAMF", "Other");
    QTest::newRow("bad base64") << false << QByteArray("QuarnCommandAMF !!! ***\r\n");
    QTest::newRow("not zlib") << false << line("not zlib");
    QTest::newRow("bad AMF") << false << line(protocol::zlib::compress("\x09\xff\xff\xff\xff"));
    QTest::newRow("params not a list")
        << false << line(protocol::zlib::compress(protocol::amf3::encode("1")));
    QTest::newRow("unknown command") << false << cmd({9, "t_wang"});
    // The code has to be a number; the text 1 is not converted.
    QTest::newRow("code as text") << false << cmd({"1", "t_wang", "x"});
    QTest::newRow("log-in without account") << false << cmd({1});
    QTest::newRow("message before log-in") << false << cmd(message(1, "sneak", "p_li"));
    QTest::newRow("type out of range") << true << cmd(message(9, "x", "p_li"));
    QTest::newRow("content not text") << true << cmd({2, 1, 5, "p_li", 0, "", ""});
    QTest::newRow("too few fields") << true << cmd({2, 1, "x"});
    // One letter repeated compresses to a short line that passes the line cap, while its text
    // inflates beyond it. That makes it bad input which leaves the connection open, unlike a raw
    // line over the cap, which ends it.
    QTest::newRow("text inflating beyond the line cap")
        << true << cmd(message(1, QString(ChatServer::kDefaultMaxLineBytes + 1, 'a'), "p_li"));
}

void TestChatServer::ignoresBadInputAndKeepsTheConnection() {
    QFETCH(bool, loggedInFirst);
    QFETCH(QByteArray, bad);

    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *c = loggedInFirst ? logIn(QStringLiteral("t_wang")) : connectAs("t_wang");
    QSignalSpy ignored(m_server.get(), &ChatServer::commandIgnored);
    c->socket.write(bad);
    // Waiting for the signal before going on shows that the bad command was dealt with by itself
    // and reported once.
    QTRY_COMPARE(ignored.size(), 1);

    if (!loggedInFirst) {
        // Logs in on the connection that sent the bad input, which is the point here; logIn would
        // open a new one.
        QSignalSpy spy(m_server.get(), &ChatServer::loggedIn);
        c->send({1, "t_wang", "x", tokenOf("t_wang")});
        QTRY_COMPARE(spy.size(), 1);
    }
    c->send(message(1, "after", "p_li"));
    QTRY_COMPARE(receiver->frames.size(), 1);
    QCOMPARE(body(receiver->frames[0]).value("Content").toString(), QStringLiteral("after"));
    flush({receiver});
    // Still one frame after the flush: the bad command did not reach the receiver late either. For
    // the row sent before log-in this means that sneak was never delivered.
    QCOMPARE(receiver->frames.size(), 1);
}

void TestChatServer::refusesALogInWithoutALiveSession_data() {
    QTest::addColumn<QVariantList>("command");
    QTest::newRow("no token") << QVariantList{1, "t_wang", "x"};
    QTest::newRow("empty token") << QVariantList{1, "t_wang", "x", ""};
    QTest::newRow("made-up token") << QVariantList{1, "t_wang", "x", "session-of-nobody"};
    // The token is a live one, but it belongs to p_li: account and session have to match.
    QTest::newRow("token of another account") << QVariantList{1, "t_wang", "x", tokenOf("p_li")};
    QTest::newRow("unknown account") << QVariantList{1, "nobody", "x", tokenOf("p_li")};
    QTest::newRow("token not text") << QVariantList{1, "t_wang", "x", 7};
}

void TestChatServer::refusesALogInWithoutALiveSession() {
    QFETCH(QVariantList, command);
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *c = connectAs("t_wang");
    // Created after the receiver's own log-in, so that it has to stay empty.
    QSignalSpy loggedIn(m_server.get(), &ChatServer::loggedIn);
    c->send(command);
    // Refused with the connection: nothing it sends afterwards goes anywhere.
    QTRY_COMPARE(c->socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(loggedIn.isEmpty());
    QVERIFY(!m_server->isOnline(QStringLiteral("t_wang")));
    flush({receiver});
    QVERIFY(receiver->frames.isEmpty());
}

void TestChatServer::dropsAConnectionWhoseLineNeverEnds() {
    Client *c = connectAs("t_wang");
    QTRY_COMPARE(c->socket.state(), QAbstractSocket::ConnectedState);
    // The probe and this client. Waiting for 2 first makes the later 1 mean that this connection
    // was dropped, not that it was yet to be counted.
    QTRY_COMPARE(m_server->connectionCount(), 2);
    // One byte more than the cap and no line end, so there is no point from which reading could go
    // on.
    c->socket.write(QByteArray(ChatServer::kDefaultMaxLineBytes + 1, 'A'));
    QTRY_COMPARE(c->socket.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(m_server->connectionCount(), 1);

    Client *next = logIn(QStringLiteral("p_li"));
    flush({next});
}

void TestChatServer::dropsAReceiverThatDoesNotReadAndKeepsWhatItMisses() {
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    // Six texts of 1000 characters make more than 6000 bytes of frames, so the limit is passed
    // partway through the burst.
    m_server->setMaxPendingBytes(4000);
    // Lines taken in one go are answered before anything goes out, so the frames for the
    // receiver pile up as they do for a peer that stops reading.
    QByteArray burst;
    for (int i = 0; i < 6; ++i)
        burst += protocol::encodeCommandLine({}, message(1, QString(1000, QChar('a' + i)), "p_li"));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    sender->socket.write(burst);
    // All six are routed even though the receiver is dropped on the way; that costs the receiver
    // its connection and the sender nothing.
    QTRY_COMPARE(routed.size(), 6);
    QTRY_COMPARE(receiver->socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!m_server->isOnline(QStringLiteral("p_li")));
    int delivered = 0;
    for (const QVariant &r : routed)
        delivered += r.toList().value(0).toInt();
    // The frames ahead of the limit were handed over live, so the receiver was dropped because of
    // the pile and not refused from the start.
    QVERIFY(delivered > 0);
    // Nothing was acknowledged, so all of it waits, the frames it had been sent included
    // (once the batch writing its copies is back).
    QTRY_COMPARE(m_server->offlineStore().count(QStringLiteral("p_li")), 6);
    Client *back = logIn(QStringLiteral("p_li"));
    QTRY_COMPARE(back->frames.size(), 1);
    // The limit of 4000 still holds, and the list of six texts alone is longer than that. It has
    // to get through all the same, or the account could never fetch what it missed.
    QCOMPARE(back->frames[0].toMap().value("Body").toList().size(), 6);
}

void TestChatServer::answersTheSenderOnceStoredAndStoresAResendOnce() {
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    const auto withGuid = [](QVariantList command, const QString &guid) {
        command.append(guid);
        return command;
    };
    sender->send(withGuid(message(1, "一", "p_li"), "g-1"));
    sender->send(withGuid(message(1, "二", "p_li"), "g-2"));
    // Without a guid, as the first clients send it: delivered, nothing to answer.
    sender->send(message(1, "三", "p_li"));
    // Refused, and said so, so that the sender stops offering it.
    sender->send(withGuid(message(1, "四", "p_li", 99, "?", "free"), "g-4"));
    sender->send(withGuid(message(9, "五", "p_li"), "g-5"));
    QTRY_COMPARE(receiver->frames.size(), 3);
    flush({receiver, sender});
    QVariantList stored;
    QVariantList refused;
    // Several guids may share an answer or come one by one, so the bodies are joined by code: 2
    // for stored, 3 for refused. Both keep the order in which the messages were sent.
    for (const QVariant &f : std::as_const(sender->frames)) {
        const int code = f.toMap().value("ActionCode").toInt();
        (code == 2 ? stored : refused) += f.toMap().value("Body").toList();
        QVERIFY(code == 2 || code == 3);
    }
    QCOMPARE(stored, (QVariantList{"g-1", "g-2"}));
    QCOMPARE(refused, (QVariantList{"g-4", "g-5"}));

    // The answer was lost, say: the same message again is answered and not stored twice.
    sender->frames.clear();
    // Three messages and the probe of the flush above make 4. The resend adds none and the next
    // flush adds its probe, which gives 5.
    const int kept = m_server->offlineStore().count("p_li");
    sender->send(withGuid(message(1, "一", "p_li"), "g-1"));
    QTRY_COMPARE(sender->frames.size(), 1);
    QCOMPARE(sender->frames[0].toMap().value("Body").toList(), QVariantList{"g-1"});
    flush({receiver});
    QCOMPARE(receiver->frames.size(), 3);
    QCOMPARE(m_server->offlineStore().count("p_li"), kept + 1); // the probe

    // Another account's guid of the same text is another message.
    Client *other = logIn(QStringLiteral("p_zhao"));
    // The guid counts together with the sending account: g-1 from p_zhao is new although t_wang
    // has used it, so a fourth frame arrives.
    other->send(withGuid(message(1, "一", "p_li"), "g-1"));
    QTRY_COMPARE(receiver->frames.size(), 4);
}

void TestChatServer::dropsTheSendersOfWhatCannotBeStored() {
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    // Works on the server's own connection to the database, so the trigger holds for the server's
    // inserts from here on.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // As a full disk would: every message fails to be stored.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON chat_messages"
                                  " BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    QVariantList command = message(1, "一", "p_li");
    command.append(QStringLiteral("g-1"));
    sender->send(command);
    QTRY_COMPARE(sender->socket.state(), QAbstractSocket::UnconnectedState);
    // No answer and no routing: the sender learns of the failure only by losing its connection,
    // and the receiver is never shown a message that was not stored. flush has no place here while
    // the trigger stands, since the probe's message would fail in the same way.
    QVERIFY(sender->frames.isEmpty());
    QVERIFY(routed.isEmpty());
    QCOMPARE(m_server->connectionCount(), 2);

    // Room again: the client offers it on its next connection, and it goes through once.
    QVERIFY(q.exec(QStringLiteral("DROP TRIGGER no_room")));
    Client *again = logIn(QStringLiteral("t_wang"));
    // The same guid as before. As the first attempt stored nothing, this one is not taken for a
    // resend: it is delivered and answered.
    again->send(command);
    QTRY_COMPARE(again->frames.size(), 1);
    QCOMPARE(again->frames[0].toMap().value("Body").toList(), QVariantList{"g-1"});
    flush({receiver});
    QCOMPARE(receiver->frames.size(), 1);
    QCOMPARE(body(receiver->frames[0]).value("Content"), "一");
}

void TestChatServer::closingWhileABatchIsWrittenKeepsEveryMessage() {
    Client *live = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    // One batch more than full: the first is being written when the bad line after them is
    // read, the rest still gathers, and the server is closed right there.
    const int count = ChatServer::kMaxBatch + 100;
    QByteArray lines;
    // Each message has a receiver that is online, p_li, and one that is not, p_sun, so both ways
    // of keeping a copy are covered.
    for (int i = 0; i < count; ++i)
        lines += protocol::encodeCommandLine({}, message(1, QString::number(i), "p_li,p_sun"));
    lines += "not a command line\r\n";
    // The server is closed from inside its own signal, while it is still working through what it
    // read. This must hold without the server being used after its connections are gone.
    connect(m_server.get(), &ChatServer::commandIgnored, m_server.get(),
            [this] { m_server->close(); });
    sender->socket.write(lines);
    QTRY_COMPARE(sender->socket.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(live->socket.state(), QAbstractSocket::UnconnectedState);

    // The counts below are exact because no flush has added a probe. After this the probe is gone
    // too and is not logged in again, so flush cannot be used in the rest of the test.
    m_clients.clear();
    m_server.reset();
    startServer();
    // Whether handed over before the close or not, every copy is kept, in order.
    for (const QString &account : {QStringLiteral("p_sun"), QStringLiteral("p_li")}) {
        // Read straight from the store of the restarted server, without a log-in.
        const QList<ChatMessage> kept = m_server->offlineStore().pending(account);
        QCOMPARE(kept.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(kept[i].content, QString::number(i));
    }
}

void TestChatServer::acknowledgesOnlyTheOwnCopies() {
    Client *teacher = logIn(QStringLiteral("t_wang"));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    teacher->send(message(1, "给孙妈妈", "p_sun"));
    QTRY_COMPARE(routed.size(), 1);
    Client *sun = logIn(QStringLiteral("p_sun"));
    QTRY_COMPARE(sun->frames.size(), 1);
    const QVariant id = sun->frames[0].toMap().value("Body").toList()[0].toMap().value("MsgId");

    QSignalSpy acked(m_server.get(), &ChatServer::acknowledged);
    Client *li = logIn(QStringLiteral("p_li"));
    li->send({3, id});
    // The signal comes even though p_li had no copy under this id; that p_sun's copy is still
    // there is what shows the acknowledgement had no effect.
    QTRY_COMPARE(acked.size(), 1);
    QCOMPARE(m_server->offlineStore().count("p_sun"), 1);

    QSignalSpy ignored(m_server.get(), &ChatServer::commandIgnored);
    // Connected under the name p_sun but never logged in, so its acknowledgement is ignored.
    Client *stranger = connectAs("p_sun");
    stranger->send({3, id});
    // One bad id spoils the whole command: the good id in front of it is not acknowledged, and the
    // count stays at 1. An id of 0 is refused just as one given as text.
    sun->send({3, id, "7"});
    sun->send({3, id, 0});
    QTRY_COMPARE(ignored.size(), 3);
    QCOMPARE(m_server->offlineStore().count("p_sun"), 1);
    sun->send({3, id});
    QTRY_COMPARE(acked.size(), 2);
    QCOMPARE(m_server->offlineStore().count("p_sun"), 0);
}

void TestChatServer::closesConnectionsThatDoNotLogInOrFallSilent() {
    // Both limits are set after the probe has logged in. It stays silent as well and falls under
    // the idle limit, so this test does without flush.
    m_server->setLoginTimeout(150);
    m_server->setIdleTimeout(400);
    Client *anonymous = connectAs("t_wang");
    Client *quiet = logIn(QStringLiteral("p_li"));
    QTRY_COMPARE(anonymous->socket.state(), QAbstractSocket::UnconnectedState);
    // The idle limit is well above the log-in limit, so that the quiet client is still connected
    // when the anonymous one has gone.
    QCOMPARE(quiet->socket.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(quiet->socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!m_server->isOnline(QStringLiteral("p_li")));
}

void TestChatServer::logsBadInputOncePerConnection() {
    QSignalSpy ignored(m_server.get(), &ChatServer::commandIgnored);
    const auto lines = [] { return s_chatLogLines.loadRelaxed(); };
    // The counter runs on through all tests, so only the difference from here means anything.
    const int before = lines();
    Client *c = connectAs("t_wang");
    QByteArray junk;
    for (int i = 0; i < 20000; ++i)
        junk += "x\n";
    c->socket.write(junk);
    // Each junk line gives its own signal, and a bare newline is enough to end one. The signals
    // are not held back, only the log is.
    QTRY_COMPARE(ignored.size(), 20000);
    QCOMPARE(lines() - before, 1);
    // Closing says how many more there were, in one line.
    c->socket.disconnectFromHost();
    QTRY_COMPARE(lines() - before, 2);
}

void TestChatServer::capsConnectionsPerAddress() {
    m_server->setMaxConnectionsPerAddress(3); // the probe is one of them
    Client *a = logIn(QStringLiteral("t_wang"));
    Client *b = logIn(QStringLiteral("p_li"));
    Client *refused = connectAs("p_sun");
    QTRY_COMPARE(refused->socket.state(), QAbstractSocket::UnconnectedState);
    // The three that were there first keep their places; the limit is held by turning away the
    // newcomer.
    QCOMPARE(m_server->connectionCount(), 3);
    b->socket.disconnectFromHost();
    // The place is free only once the server has noticed the departure. Without this wait the next
    // client could be turned away too.
    QTRY_COMPARE(m_server->connectionCount(), 2);
    Client *next = logIn(QStringLiteral("p_sun"));
    flush({a, next});
}

void TestChatServer::servesWithAnyNumberOfIoThreads_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("in the server's own loop") << 0;
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
}

void TestChatServer::servesWithAnyNumberOfIoThreads() {
    QFETCH(int, threads);
    // init has already started a server with the usual setting. It is taken down, clients first,
    // and replaced by one with the number of threads of this row.
    m_clients.clear();
    m_server.reset();
    startServer(threads);
    m_probe = logIn(QStringLiteral("probe"));
    // More connections than threads: each thread serves several.
    QList<Client *> parents;
    for (const char *account : {"p_li", "p_zhao", "p_sun"})
        parents.append(logIn(QString::fromLatin1(account)));
    Client *teacher = logIn(QStringLiteral("t_wang"));
    QVariantList command = message(1, "今天下午三点接孩子", "p_li,p_zhao,p_sun");
    command.append(QStringLiteral("g-1"));
    teacher->send(command);
    for (Client *p : std::as_const(parents)) {
        QTRY_COMPARE(p->frames.size(), 1);
        QCOMPARE(body(p->frames[0]).value("Content").toString(),
                 QStringLiteral("今天下午三点接孩子"));
    }
    // The teacher is not among the receivers, so its one frame is the answer to g-1.
    QTRY_COMPARE(teacher->frames.size(), 1);
    QCOMPARE(teacher->frames[0].toMap().value("Body").toList(), QVariantList{"g-1"});

    QSignalSpy acked(m_server.get(), &ChatServer::acknowledged);
    // Here the id comes from a message delivered live. Its kept copy is removed in the same way as
    // one from an offline list.
    parents[0]->send({3, body(parents[0]->frames[0]).value("MsgId")});
    QTRY_COMPARE(acked.size(), 1);
    QCOMPARE(m_server->offlineStore().count("p_li"), 0);
    parents[0]->socket.disconnectFromHost();
    // The probe, three parents and the teacher make 5; one parent leaves, so 4 remain.
    QTRY_COMPARE(m_server->connectionCount(), 4);
    QVERIFY(!m_server->isOnline(QStringLiteral("p_li")));
}

void TestChatServer::commandsQueuedBehindACloseAreNotActedOn() {
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    // Read and decoded together, so that the messages wait behind the bad line when the
    // server is closed for it.
    QByteArray lines = "not a command line\r\n";
    for (int i = 0; i < 300; ++i)
        lines += protocol::encodeCommandLine({}, message(1, QString::number(i), "p_li"));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    QSignalSpy ignored(m_server.get(), &ChatServer::commandIgnored);
    // The first bad line closes the server, so the 300 messages after it find their connection
    // already closed. In closingWhileABatchIsWrittenKeepsEveryMessage the messages stand before
    // the bad line and must be kept instead.
    connect(m_server.get(), &ChatServer::commandIgnored, m_server.get(),
            [this] { m_server->close(); });
    sender->socket.write(lines);
    QTRY_COMPARE(sender->socket.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(receiver->socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(m_server->connectionCount(), 0);
    QVERIFY(routed.isEmpty());
    QCOMPARE(ignored.size(), 1);
    // The messages are not stored either, so the sender, which got no answer, may offer them again
    // without a second copy arising.
    QCOMPARE(m_server->offlineStore().count("p_li"), 0);
}

void TestChatServer::keepsWhatWasQueuedForAReceiverThatWent() {
    Client *receiver = logIn(QStringLiteral("p_li"));
    Client *sender = logIn(QStringLiteral("t_wang"));
    const int count = 200;
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += protocol::encodeCommandLine({}, message(1, QString::number(i), "p_li"));
    QSignalSpy routed(m_server.get(), &ChatServer::messageRouted);
    sender->socket.write(lines);
    // Gone while its frames are being stored, handed over and written.
    QTRY_VERIFY(!routed.isEmpty());
    // Ends the connection at once, without sending what is left or waiting for the other side.
    // With one message routed and up to 199 still to come, it falls in the middle of the work.
    receiver->socket.abort();
    QTRY_COMPARE(routed.size(), count);
    QTRY_VERIFY(!m_server->isOnline(QStringLiteral("p_li")));
    // The probe and the sender: losing the receiver does not cost the sender its connection.
    QTRY_COMPARE(m_server->connectionCount(), 2);
    // Nothing was acknowledged: all of it waits for the next log-in, in order.
    QTRY_COMPARE(m_server->offlineStore().count("p_li"), count);
    Client *back = logIn(QStringLiteral("p_li"));
    QTRY_COMPARE(back->frames.size(), 1);
    const QVariantList kept = back->frames[0].toMap().value("Body").toList();
    // All 200 come back, those already written to the lost connection included, since a frame sent
    // counts for nothing until it is acknowledged.
    QCOMPARE(kept.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(kept[i].toMap().value("Content").toString(), QString::number(i));
    // The probe reaching the sender shows that its connection still works after all this.
    flush({sender});
}

void TestChatServer::messageFrameAsItsRecordEncodes_data() {
    // The frame is written without the map; it must be the map's bytes, string references and
    // number forms included.
    QTest::addColumn<ChatMessage>("m");
    // Each row takes a copy of the message as it stands, so the later rows build on the values set
    // before them.
    ChatMessage m;
    m.content = QStringLiteral("明天九点集合");
    m.senderCode = QStringLiteral("t_wang");
    m.senderName = QStringLiteral("王老师");
    m.sendTime = 1'798'000'000;
    QTest::newRow("not stored yet") << m;
    m.id = 1'000'000'000'123;
    QTest::newRow("one-to-one") << m;
    m.group = 7, m.groupName = QStringLiteral("大一班"), m.groupType = QStringLiteral("free");
    m.type = 3;
    QTest::newRow("group") << m;
    m.content = QStringLiteral("Content"), m.groupName = m.senderName, m.groupType = QString();
    // AMF3 integers have 29 bits with sign, up to 268435455. A group of 1 << 28 is 268435456, the
    // first value that needs the form of a double, while 5 and -1 still fit as integers.
    m.id = 5, m.sendTime = -1, m.group = (1 << 28);
    QTest::newRow("texts that repeat, small and large numbers") << m;
}

void TestChatServer::messageFrameAsItsRecordEncodes() {
    QFETCH(ChatMessage, m);
    // The map side is the reference, so a field added to toRecord has to be added to frame as
    // well, at the place where the sorted map has it.
    QCOMPARE(m.frame(), protocol::encodeFrame(QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                                                          {"Body", m.toRecord()}}));
}

QTEST_GUILESS_MAIN(TestChatServer)
#include "tst_chatserver.moc"
