// Chat between users end to end: the application logged in as a parent through its login
// screen, against the in-process platform server; the other users are plain chat connections
// in the same process (one application object exists at a time).
#include "ChatPeer.h"
#include "LoginSession.h"

#include "server/ChatServer.h"

#include "chat/ChatActivity.h"
#include "chat/ChatMessageCell.h"
#include "chat/ConnectionStripUI.h"
#include "messages/MessageFragment.h"
#include "messages/MessageViewAdapter.h"
#include "net/ChatSocket.h"
#include "net/ImageRequest.h"
#include "net/SocketAliveManager.h"
#include "shell/DataManager.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

constexpr int KeeperMs = 200;

ChatServer *chatServer(LoginSession &s) {
    return s.server.server().chatServer();
}

// The application started, with the login screen shown.
bool appStarted(LoginSession &s) {
    if (!s.startApp())
        return false;
    SocketAliveManager::setInterval(KeeperMs);
    return true;
}

// Logged in through the screen, chat connection up.
bool loggedIn(LoginSession &s, const QString &account) {
    if (!s.logIn(account))
        return false;
    return QTest::qWaitFor([&] { return chatServer(s)->isOnline(account); }, 10000);
}

bool parentOnline(LoginSession &s, const QString &account = QStringLiteral("parent1")) {
    return appStarted(s) && loggedIn(s, account);
}

// Chat connections live in the application object: start the application first.
bool peerOnline(LoginSession &s, ChatPeer &peer, const QString &account) {
    peer.setToken(s.server.tokenOf(account));
    peer.connectTo(QStringLiteral("127.0.0.1"), s.server.server().chatPort());
    return QTest::qWaitFor([&] { return chatServer(s)->isOnline(account); }, 10000);
}

QString uploadedPicture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x4C, 0xB0, 0x50));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QString url;
    bool done = false;
    ImageRequest::post("uploadImage", png, [&](bool ok, const QJsonObject &answer) {
        done = true;
        if (ok)
            url = answer.value("data").toString();
    });
    QTest::qWaitFor([&] { return done; }, 10000);
    return url;
}

QStringList chatContents() {
    QStringList out;
    for (ChatMessageCell *cell : ChatActivity::getInstance()->cells())
        out << QString::number(cell->type()) + ":" + cell->content();
    return out;
}

MessageViewAdapter *feedRow(int position) {
    return static_cast<MessageViewAdapter *>(
        MessageFragment::getInstance()->listView()->cellAt(position));
}

QVariantList toUser(int type, const QString &content, const QString &to) {
    return {2, type, content, to, 0, QString(), QString()};
}

} // namespace

class TestTalk : public QObject {
    Q_OBJECT

private slots:
    void teacherMessagesReachTheParentsFeedAndChatInOrder() {
        LoginSession s;
        QVERIFY(s.startServer());
        QVERIFY(parentOnline(s));
        ChatPeer teacher("teacher1", "李静");
        QVERIFY(peerOnline(s, teacher, "teacher1"));
        const QString picture = uploadedPicture();
        QVERIFY(!picture.isEmpty());

        teacher.send(toUser(1, "明天春游，请带水壶", "parent1"));
        teacher.send(toUser(2, "12", "parent1"));
        teacher.send(toUser(3, picture, "parent1"));
        QTRY_COMPARE(DataManager::getChatMessageUser("teacher1").size(), 3);

        // The feed shows the conversation on top with its last message.
        Global::activity<MainActivity>()->selectTab(1);
        MessageViewAdapter *top = feedRow(1);
        QCOMPARE(top->titleText()->text(), QString("李静"));
        QCOMPARE(top->contentText()->text(), QString("[图片]"));
        s.app->screenshot("talk_parent_feed");

        // The row opens the chat with the three messages in order.
        s.app->tapOn(top);
        ChatActivity *chat = ChatActivity::getInstance();
        QVERIFY(chat->opened());
        QCOMPARE(chatContents(), QStringList({"1:明天春游，请带水壶", "2:12", "3:" + picture}));

        // While it is open, a new message joins the bubbles and the feed.
        teacher.send(toUser(1, "收到请回复", "parent1"));
        QTRY_COMPARE(chat->cells().size(), 4);
        QCOMPARE(chatContents().last(), QString("1:收到请回复"));
        QCOMPARE(feedRow(1)->contentText()->text(), QString("收到请回复"));
        s.app->screenshot("talk_parent_chat");

        // The parent's answer reaches the teacher.
        chat->sendMsg("好的，谢谢老师");
        QTRY_COMPARE(teacher.contents(), QStringList({"好的，谢谢老师"}));
        QCOMPARE(teacher.received().first().value("SenderCode").toString(), QString("parent1"));
        QCOMPARE(feedRow(1)->contentText()->text(), QString("好的，谢谢老师"));
    }

    void groupMessageReachesEveryMember() {
        LoginSession s;
        QVERIFY(s.startServer());
        QVERIFY(parentOnline(s));
        ChatPeer teacher("teacher1", "李静");
        ChatPeer other("parent2", "陈静");
        QVERIFY(peerOnline(s, teacher, "teacher1"));
        QVERIFY(peerOnline(s, other, "parent2"));

        const QJsonObject user = s.server.login("parent1");
        const QJsonObject clubs = s.server.postAs(
            "parent1", "getClubList1", {{"mid", user.value("mid").toVariant().toString()}});
        const QJsonObject group =
            clubs.value("data").toObject().value("class").toArray().first().toObject();
        const int fid = group.value("id").toVariant().toInt();
        QVERIFY(fid > 0);
        Global::openActivity<ChatActivity>(
            QVariantMap{{"title", "(群聊)" + group.value("title").toString()},
                        {"isGroup", true},
                        {"fid", fid},
                        {"type", "class"},
                        {"realname", group.value("title").toString()}});
        // The member list comes with the opening.
        QTRY_VERIFY(!DataManager::groupData().value(QString::number(fid)).isEmpty());
        ChatActivity::getInstance()->sendMsg("周五下午家长会");
        QTRY_COMPARE(teacher.contents(), QStringList({"周五下午家长会"}));
        QTRY_COMPARE(other.contents(), QStringList({"周五下午家长会"}));
        QCOMPARE(other.received().first().value("Group").toInt(), fid);

        // A member's answer comes back into the group's row of the feed.
        other.send({2, 1, "收到", "张伟,李静", fid, group.value("title").toString(), "class"});
        QTRY_COMPARE(DataManager::getChatMessageGroup(fid).size(), 2);
        QCOMPARE(feedRow(1)->titleText()->text(), group.value("title").toString());
        QCOMPARE(feedRow(1)->contentText()->text(), QString("陈静:收到"));
        QTRY_COMPARE(teacher.contents().size(), 2);
    }

    void messageToAnOfflineUserArrivesAtTheirNextLogin() {
        LoginSession s;
        QVERIFY(s.startServer());
        QVERIFY(appStarted(s));
        ChatPeer teacher("teacher1", "李静");
        QVERIFY(peerOnline(s, teacher, "teacher1"));
        teacher.send(toUser(1, "刘思雨今天有点咳嗽", "parent3"));
        teacher.send(toUser(2, "3", "parent3"));
        QTRY_COMPARE(chatServer(s)->offlineStore().count("parent3"), 2);

        QVERIFY(loggedIn(s, "parent3"));
        QTRY_COMPARE(DataManager::getChatMessageUser("teacher1").size(), 2);
        const QJsonArray kept = DataManager::getChatMessageUser("teacher1");
        QCOMPARE(kept.at(0).toObject().value("Content").toString(), QString("刘思雨今天有点咳嗽"));
        QCOMPARE(kept.at(1).toObject().value("Content").toString(), QString("3"));
        Global::activity<MainActivity>()->selectTab(1);
        QCOMPARE(feedRow(1)->contentText()->text(), QString("[表情]"));

        // Delivered once: the next login brings nothing again.
        LoginSession::logOut();
        QVERIFY(s.logIn("parent3"));
        QTRY_VERIFY(chatServer(s)->isOnline("parent3"));
        QCOMPARE(DataManager::getChatMessageUser("teacher1").size(), 2);
    }

    void openChatShowsTheMessagesKeptDuringARestartOnceInOrder() {
        LoginSession s;
        QVERIFY(s.startServer());
        QVERIFY(parentOnline(s));
        Global::openActivity<ChatActivity>(
            QVariantMap{{"title", "李静"}, {"isGroup", false}, {"username", "teacher1"}});
        ChatActivity *chat = ChatActivity::getInstance();
        const qsizetype before = chat->cells().size();

        // The server restarts; the teacher writes before the parent's application is back.
        ServerOptions options = s.server.options();
        options.httpPort = s.server.server().httpPort();
        options.chatPort = s.server.server().chatPort();
        s.server.server().stop();
        QTRY_VERIFY(!ChatSocket::connected());
        SocketAliveManager::stop();
        QVERIFY(s.server.server().start(options));
        ChatPeer teacher("teacher1", "李静");
        QVERIFY(peerOnline(s, teacher, "teacher1"));
        const QStringList kept{"重启时写的第一条", "第二条", "第三条"};
        for (const QString &text : kept)
            teacher.send(toUser(1, text, "parent1"));
        QTRY_COMPARE(chatServer(s)->offlineStore().count("parent1"), 3);

        SocketAliveManager::start();
        QTRY_COMPARE(chat->cells().size(), before + 3);
        QStringList shown = chatContents().mid(before);
        QCOMPARE(shown, (QStringList{"1:" + kept[0], "1:" + kept[1], "1:" + kept[2]}));
        QTRY_COMPARE(chatServer(s)->offlineStore().count("parent1"), 0);
        s.app->screenshot("talk_kept_after_restart");

        // A further reconnection brings nothing twice, and what follows comes once.
        ChatSocket::close();
        QTRY_VERIFY(chatServer(s)->isOnline("parent1"));
        teacher.send(toUser(1, "之后的一条", "parent1"));
        QTRY_COMPARE(chat->cells().size(), before + 4);
        QCOMPARE(chatContents().last(), QString("1:之后的一条"));
        QCOMPARE(DataManager::getChatMessageUser("teacher1").size(), qsizetype(before + 4));
    }

    void restartedServerIsReachedWithinOneTickAndTheOutboxLeavesOnce() {
        LoginSession s;
        QVERIFY(s.startServer());
        QVERIFY(parentOnline(s));
        SocketAliveManager *keeper = SocketAliveManager::running();
        QVERIFY(keeper);
        Global::openActivity<ChatActivity>(
            QVariantMap{{"title", "李静"}, {"isGroup", false}, {"username", "teacher1"}});

        // The server goes away and comes back on the same ports and data.
        ServerOptions options = s.server.options();
        options.httpPort = s.server.server().httpPort();
        options.chatPort = s.server.server().chatPort();
        s.server.server().stop();
        QTRY_VERIFY(!ChatSocket::connected());
        ChatActivity *chat = ChatActivity::getInstance();
        chat->sendMsg("第一条");
        chat->sendMsg("第二条");
        // The open chat and the messages tab say the connection is lost; the messages wait
        // as "sending", not as failed.
        QTRY_VERIFY(chat->connectionStrip()->isVisible());
        MessageFragment *feed = MessageFragment::getInstance();
        QVERIFY(feed->connectionStrip()->isVisibleTo(feed)); // the tab itself is not shown
        QCOMPARE(chat->connectionStrip()->label()->text(),
                 QStringLiteral("网络连接已断开，正在重连…"));
        for (ChatMessageCell *cell : chat->cells().mid(chat->cells().size() - 2)) {
            QVERIFY(cell->isSending());
            QVERIFY(!cell->isFailed());
        }
        s.app->screenshot("chat_connection_lost");
        QVERIFY(s.server.server().start(options));

        QSignalSpy attempts(keeper, &SocketAliveManager::attempting);
        QSignalSpy ticks(keeper, &SocketAliveManager::ticked);
        QTRY_VERIFY(chatServer(s)->isOnline("parent1"));
        // The first tick after the restart connects (or an attempt already under way does).
        QVERIFY2(ticks.size() <= 1, "reconnected later than the tick after the restart");
        QVERIFY(attempts.size() <= 1);
        QVERIFY(!chat->connectionStrip()->isVisible());
        QVERIFY(!feed->connectionStrip()->isVisibleTo(feed));
        QTRY_VERIFY(!chat->cells().last()->isSending());
        s.app->screenshot("chat_connection_back");

        ChatPeer teacher("teacher1", "李静");
        QVERIFY(peerOnline(s, teacher, "teacher1"));
        QTRY_COMPARE(teacher.contents(), QStringList({"第一条", "第二条"}));
        // Nothing is sent twice, neither by later ticks nor by a further reconnection.
        ChatSocket::close();
        QTRY_VERIFY(!chatServer(s)->isOnline("parent1"));
        QTRY_VERIFY(chatServer(s)->isOnline("parent1"));
        const qsizetype seen = ticks.size();
        QTRY_VERIFY(ticks.size() >= seen + 3);
        QCOMPARE(teacher.contents(), QStringList({"第一条", "第二条"}));
    }
};

QTEST_MAIN(TestTalk)
#include "tst_talk.moc"
