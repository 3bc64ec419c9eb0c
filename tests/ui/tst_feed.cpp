/*
 * Tests the message feed from row building up to the screens its rows open. Row order, texts,
 * dates and links are checked by calling MessageFragment and MessageViewAdapter functions directly
 * on hand-made JSON, with no app running. The tap and layout tests file messages in DataManager,
 * call bind to turn them into rows, and then work on the cells. The last test runs the whole path:
 * a server, a login, the main frame's own feed page, and a chat command that files a message and
 * redraws the list.
 */
#include "AppFixture.h"
#include "FeedApp.h"
#include "ServerFixture.h"
#include "shell/Session.h"

#include "chat/ChatActivity.h"
#include "home/MainActivity.h"
#include "messages/MessageFragment.h"
#include "messages/MessageViewAdapter.h"
#include "net/ChatCommand.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

#include <QtTest>

namespace {

// Builds a received message. Type selects how the feed words it: 1 is text, 2 an emoticon, 3 a
// picture and 4 an album share. The group fields are present but blank until inGroup fills them.
QJsonObject record(int type, const QString &content, const QString &senderCode,
                   const QString &senderName, qint64 time) {
    return {{"Type", type},
            {"Content", content},
            {"SenderCode", senderCode},
            {"SenderName", senderName},
            {"SendTime", time},
            {"Group", 0},
            {"GroupName", ""},
            {"GroupType", ""},
            {"IsMy", false}};
}

// Builds a message sent by the logged-in side. The sender is then the teacher, so the conversation
// partner can be found only in the Receiver fields, which record leaves out.
QJsonObject own(int type, const QString &content, const QString &to, const QString &toName,
                qint64 time) {
    QJsonObject r = record(type, content, "teacher1", "李静", time);
    r["IsMy"] = true;
    r["ReceiverCode"] = to;
    r["ReceiverName"] = toName;
    return r;
}

// Works on its own copy of the record, so the one passed in stays a one-to-one message.
QJsonObject inGroup(QJsonObject r, int group, const QString &name, const QString &kind = "free") {
    r["Group"] = group;
    r["GroupName"] = name;
    r["GroupType"] = kind;
    return r;
}

// Reduces rows to their types in list order, so that one comparison checks both which rows exist
// and how they are sorted.
QStringList typesOf(const QJsonArray &rows) {
    return fieldOf(rows, "type");
}

// The feed page on top of the display, as the main frame shows it.
MessageFragment *showFeed(AppFixture &app, QList<ScreenLink> *opened) {
    auto *feed = new MessageFragment();
    app.stage().putOnTop(feed);
    feed->setPos(0, Global::calH(0.08));
    // Replaces real navigation: a tapped row's link is only noted down. The list is held by
    // pointer, so it must last as long as the feed can be tapped.
    feed->openFunc = [opened](const ScreenLink &link) { opened->append(link); };
    return feed;
}

} // namespace

class TestFeed : public QObject {
    Q_OBJECT

private slots:
    // A conversation gives one row, taken from its last record: parent1 has messages at 50 and 400
    // and appears once, at 400 with the later text. An empty conversation gives none. The
    // datelines then run 400, 300, 200, 100 under the clock-in row.
    void rowsMergeServerItemsAndConversationsNewestFirst() {
        const QJsonArray items{
            QJsonObject{{"type", "artic"},
                        {"title", "春游"},
                        {"dateline", "300"},
                        {"id", 5},
                        {"pid", 0},
                        {"extra", "not copied"}},
            QJsonObject{
                {"type", "notice"}, {"title", "放假"}, {"dateline", 100}, {"id", 9}, {"pid", 3}},
        };
        DataManager::Conversations users;
        users["parent1"] = QJsonArray{record(1, "早", "parent1", "张伟", 50),
                                      own(1, "好的", "parent1", "张伟", 400)};
        users["parent2"] = QJsonArray{}; // nothing to show
        DataManager::Conversations groups;
        groups["g7"] = QJsonArray{inGroup(record(2, "3", "parent2", "陈静", 200), 7, "大一班")};

        const QJsonArray rows = MessageFragment::buildRows(items, users, groups);
        QCOMPARE(typesOf(rows),
                 QStringList({"cardinfo", "chatuser", "artic", "chatgroup", "notice"}));
        // The clock-in row is placed first regardless of time; sorted by its dateline of 0 it
        // would come last.
        const QJsonObject card = rows.at(0).toObject();
        QCOMPARE(card.value("dateline").toInt(), 0);
        QCOMPARE(card.value("id").toInt(), 0);
        QCOMPARE(rows.at(1).toObject().value("obj").toObject().value("Content").toString(),
                 QString("好的"));
        QCOMPARE(rows.at(1).toObject().value("dateline").toInt(), 400);
        // A server dateline sent as text sorts by its value; only the named fields are kept.
        const QJsonObject artic = rows.at(2).toObject();
        QCOMPARE(artic.value("dateline").toInt(), 300);
        QVERIFY(!artic.contains("extra"));
        QCOMPARE(rows.at(4).toObject().value("pid").toInt(), 3);

        // Nothing at all: the clock-in row alone.
        QCOMPARE(typesOf(MessageFragment::buildRows({}, {}, {})), QStringList({"cardinfo"}));
    }

    void rowTexts_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("second");

        const auto chat = [](const QString &type, const QJsonObject &obj) {
            return QJsonObject{{"type", type}, {"dateline", 1}, {"obj", obj}};
        };
        // The second line holds at most 26 characters before it is cut and given three dots, so
        // these two texts lie on either side of the limit.
        const QString exactly26 = QString(26, QChar(u'好'));
        const QString of27 = exactly26 + "x";

        QTest::newRow("cardinfo") << QJsonObject{{"type", "cardinfo"}} << "打卡信息"
                                  << "点击查看打卡记录";
        QTest::newRow("artic") << QJsonObject{{"type", "artic"}, {"title", "春游"}} << "今日推荐"
                               << "春游";
        QTest::newRow("notice") << QJsonObject{{"type", "notice"}, {"title", "放假"}} << "推送消息"
                                << "放假";
        QTest::newRow("received text")
            << chat("chatuser", record(1, "早", "p1", "张伟", 1)) << "张伟"
            << "早";
        // The sender here is 李静, but the title must name the person the message went to.
        QTest::newRow("own text: partner's name")
            << chat("chatuser", own(1, "好", "p1", "张伟", 1)) << "张伟"
            << "好";
        QTest::newRow("emoticon") << chat("chatuser", record(2, "12", "p1", "张伟", 1)) << "张伟"
                                  << "[表情]";
        QTest::newRow("picture") << chat("chatuser", record(3, "http://x/a.jpg", "p1", "张伟", 1))
                                 << "张伟"
                                 << "[图片]";
        QTest::newRow("album share")
            << chat("chatuser", record(4, "a|1|2|t", "p1", "张伟", 1)) << "张伟"
            << "[图片]";
        QTest::newRow("text of 26 whole")
            << chat("chatuser", record(1, exactly26, "p1", "张伟", 1)) << "张伟" << exactly26;
        QTest::newRow("text of 27 cut")
            << chat("chatuser", record(1, of27, "p1", "张伟", 1)) << "张伟" << exactly26 + "...";
        const QJsonObject g = inGroup(record(1, "明天见", "p2", "陈静", 1), 7, "大一班");
        QTest::newRow("group text") << chat("chatgroup", g) << "大一班"
                                    << "陈静:明天见";
        QTest::newRow("group picture")
            << chat("chatgroup", inGroup(record(3, "u", "p2", "陈静", 1), 7, "大一班")) << "大一班"
            << "陈静:[图片]";
        // Unlike texts and pictures, a group emoticon is shown without the sender's name.
        QTest::newRow("group emoticon alone")
            << chat("chatgroup", inGroup(record(2, "5", "p2", "陈静", 1), 7, "大一班")) << "大一班"
            << "[表情]";
        // The limit applies to name and text together: 陈静 and the colon take 3 characters, which
        // leaves 23 of the message's 27.
        QTest::newRow("group text cut after the name")
            << chat("chatgroup", inGroup(record(1, of27, "p2", "陈静", 1), 7, "大一班")) << "大一班"
            << "陈静:" + QString(23, QChar(u'好')) + "...";
        QTest::newRow("memo") << QJsonObject{{"type", "memo"}, {"title", "买菜"}, {"content", "葱"}}
                              << "买菜"
                              << "葱";
        QTest::newRow("class notice without content")
            << QJsonObject{{"type", "classnotice"}, {"title", "通知"}} << "通知"
            << "";
    }

    void rowTexts() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, title);
        QFETCH(QString, second);
        QCOMPARE(MessageViewAdapter::titleLine(row), title);
        QCOMPARE(MessageViewAdapter::secondLine(row), second);
    }

    void dateShownExceptOnTheClockInRow() {
        QCOMPARE(MessageViewAdapter::dateText({{"type", "cardinfo"}, {"dateline", 0}}), QString());
        // Built in local time and in whole seconds, the unit dateText expects. The same stamp is
        // tried as a number and as text, since a server dateline may arrive either way.
        const qint64 stamp = QDateTime(QDate(2024, 3, 5), QTime(9, 30)).toSecsSinceEpoch();
        QCOMPARE(MessageViewAdapter::dateText({{"type", "memo"}, {"dateline", stamp}}),
                 QString("2024-03-05"));
        QCOMPARE(
            MessageViewAdapter::dateText({{"type", "artic"}, {"dateline", QString::number(stamp)}}),
            QString("2024-03-05"));
    }

    // The times 500, 400 and 300 fix the order below the clock-in row: parent1, the group,
    // parent3. Cell indexes and entries in opened therefore match one to one.
    void tapsOpenTheirScreens() {
        AppFixture app;
        QVERIFY(app.startUp());
        DataManager::addChatMessageUser("parent1", own(1, "好的", "parent1", "张伟", 500));
        DataManager::addChatMessageGroup(
            7, inGroup(record(1, "嗨", "parent2", "陈静", 400), 7, "大一班", "class"));
        DataManager::addChatMessageUser("parent3", record(1, "在吗", "parent3", "刘洋", 300));
        QList<ScreenLink> opened;
        MessageFragment *feed = showFeed(app, &opened);
        QCOMPARE(MessageFragment::getInstance(), feed);
        // The server items of an answer, as init keeps them.
        feed->bind();
        QCOMPARE(feed->listView()->getAllData().size(), 4);

        for (int i = 0; i < 4; ++i)
            app.tapOn(feed->listView()->cellAt(i));
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0].screen, QString("CardInfoActivity"));
        QVERIFY(!opened[0].hasParam);
        QCOMPARE(opened[1].screen, QString("ChatActivity"));
        // The only message with parent1 was sent by the teacher, so title and username must come
        // from its receiver.
        QCOMPARE(opened[1].param,
                 QVariantMap({{"isGroup", false}, {"title", "张伟"}, {"username", "parent1"}}));
        // The title carries a group-chat prefix, while realname keeps the bare group name; fid and
        // type come from the record's Group and GroupType.
        QCOMPARE(opened[2].param, QVariantMap({{"title", "(群聊)大一班"},
                                               {"isGroup", true},
                                               {"fid", 7},
                                               {"type", "class"},
                                               {"realname", "大一班"}}));
        QCOMPARE(opened[3].param.value("username").toString(), QString("parent3"));
        QCOMPARE(opened[3].param.value("title").toString(), QString("刘洋"));

        // A drag across a row opens nothing.
        const QPointF c = app.centreOf(feed->listView()->cellAt(1));
        // Moving 11 pixels before the release is enough to make this a drag instead of a tap.
        app.drag(c, c + QPointF(0, 11));
        QCOMPARE(opened.size(), 4);
    }

    // The longest second line, 26 wide characters and "...", stays inside its row.
    void longSecondLineFitsTheRow() {
        AppFixture app;
        QVERIFY(app.startUp());
        const QString of27(27, QChar(u'好'));
        DataManager::addChatMessageUser("parent1", record(1, of27, "parent1", "张伟", 500));
        QList<ScreenLink> opened;
        MessageFragment *feed = showFeed(app, &opened);
        feed->bind();
        // Row 0 is the clock-in row, so the only conversation is at index 1.
        auto *row = static_cast<MessageViewAdapter *>(feed->listView()->cellAt(1));
        MiText *second = row->contentText();
        QCOMPARE(second->text(), QString(26, QChar(u'好')) + "...");
        // Measures the drawn text, not the item's box, because text can run out past its box. The
        // text must end calW(0.02) short of the row's edge; the box itself is checked separately.
        const qreal right = second->x() + second->textExtent().width();
        QVERIFY2(right <= row->width() - Global::calW(0.02),
                 qPrintable(QString("text ends at %1 of %2").arg(right).arg(row->width())));
        QVERIFY(second->x() + second->width() <= row->width());
        app.screenshot("feed_long_second_line");
    }

    // An artic row links by its id, but a notice by its pid: with id 9 and pid 3 the link carries
    // 3. Memo and classnotice rows give an empty link, so there is no screen to open.
    void serverItemsLinks() {
        const ScreenLink artic =
            MessageFragment::rowLink({{"type", "artic"}, {"id", 5}, {"pid", 0}});
        QCOMPARE(artic.screen, QString("ArticleActivity"));
        QCOMPARE(artic.param, QVariantMap({{"title", "消息浏览"}, {"id", 5}, {"type", 4}}));
        const ScreenLink notice =
            MessageFragment::rowLink({{"type", "notice"}, {"id", 9}, {"pid", 3}});
        QCOMPARE(notice.param, QVariantMap({{"title", "消息浏览"}, {"id", 3}, {"type", 1}}));
        QVERIFY(MessageFragment::rowLink({{"type", "memo"}}).isEmpty());
        QVERIFY(MessageFragment::rowLink({{"type", "classnotice"}}).isEmpty());
    }

    // The server must be up before FeedApp is built on it, and the login comes before any message
    // is filed.
    void receivedMessageMovesItsConversationToTheTop() {
        ServerFixture server;
        QVERIFY(server.start());
        FeedApp feedApp(server);
        AppFixture &app = *feedApp.app;
        QVERIFY(app.startUp());
        feedApp.login("parent1");
        const qint64 now = CommonFunc::nowToUnix();
        // At 60 seconds old this is behind the group message of 30 seconds ago, so the
        // conversation starts second and has to move when a newer message arrives.
        DataManager::addChatMessageUser("teacher1",
                                        record(1, "明天带水壶", "teacher1", "李静", now - 60));
        DataManager::addChatMessageGroup(
            7, inGroup(record(2, "8", "parent2", "陈静", now - 30), 7, "大一班", "class"));
        // The main frame builds the page and initialises it on opening.
        Global::openActivity<MainActivity>();
        auto *main = Global::activity<MainActivity>();
        QVERIFY(main);
        main->selectTab(1);
        MessageFragment *feed = MessageFragment::getInstance();
        QCOMPARE(feed, main->page(1));
        // The demo school's pushed items arrive beside the chat rows.
        QTRY_VERIFY(typesOf(feed->listView()->getAllData()).contains("artic"));
        // Only the first three rows are compared, so the number of pushed items below them doesn't
        // matter.
        QCOMPARE(typesOf(feed->listView()->getAllData()).mid(0, 3),
                 QStringList({"cardinfo", "chatgroup", "chatuser"}));

        // The chat connection files a message and redraws through its hook.
        ChatCommand().processServerCMD(QVariantMap{
            {"CommandName", "COMMAND_MESSAGE"},
            {"Body", record(1, "收到，谢谢老师", "teacher1", "李静", now).toVariantMap()}});
        // Read without waiting, so the command must have filed the message and redrawn the list
        // before it returned.
        const QJsonArray rows = feed->listView()->getAllData();
        QCOMPARE(typesOf(rows).mid(0, 3), QStringList({"cardinfo", "chatuser", "chatgroup"}));
        // Looked up after the redraw, because index 1 belonged to the group until then.
        auto *top = static_cast<MessageViewAdapter *>(feed->listView()->cellAt(1));
        QCOMPARE(top->titleText()->text(), QString("李静"));
        QCOMPARE(top->contentText()->text(), QString("收到，谢谢老师"));
        QCOMPARE(top->dateLabel()->text(), CommonFunc::unixToDate(now));
        app.screenshot("feed_with_chats");

        // The row opens the chat screen on that conversation.
        app.tapOn(top);
        // No openFunc is set in this test, so the tap goes through the real navigation and must
        // create the chat screen.
        ChatActivity *chat = ChatActivity::getInstance();
        QVERIFY(chat && chat->opened());
        QCOMPARE(chat->param.toMap().value("username").toString(), QString("teacher1"));
        QCOMPARE(chat->param.toMap().value("title").toString(), QString("李静"));
        chat->finish();

        // A later answer without a list keeps the items of the last one.
        const qsizetype before = feed->pushItems().size();
        // Without at least one item, the final comparison would hold even if the feed had kept
        // nothing.
        QVERIFY(before > 0);
        Session::current().setSelectedSchool(-1);
        feed->init();
        QTest::qWait(0);
        QTRY_COMPARE(feed->pushItems().size(), before);
    }
};

// Sets up the application object first; its event loop is what lets QTRY_VERIFY wait for the
// server's answer.
QTEST_MAIN(TestFeed)
#include "tst_feed.moc"
