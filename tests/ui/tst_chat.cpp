/*
 * Runs the chat screen as a user would, by taps, drags and typed text, and checks what it shows,
 * what it stores and what a second client receives. Most tests start a ChatTestFixture, open a
 * conversation and then follow a message from its cell through the DataManager history and the
 * ChatOutbox to the server and a ChatPeer. Where no chat connection is made, a sent message stays
 * in the outbox, so its parameters can be read there. Uploads, loading and delivery finish in the
 * event loop, so their results are awaited by signal or polled, while cells and stored records are
 * checked straight after the action.
 */
#include "ChatPeer.h"
#include "ChatTestFixture.h"
#include "DebugLogCapture.h"
#include "shell/Session.h"

#include "chat/ChatActivity.h"
#include "chat/ChatImage.h"
#include "chat/ChatMessageCell.h"
#include "chat/ChatSelectBox.h"
#include "chat/FaceUI.h"
#include "net/ChatEvents.h"
#include "net/ChatOutbox.h"
#include "net/ChatSocket.h"
#include "net/api/UploadApi.h"
#include "server/ChatServer.h"
#include "shell/DataManager.h"
#include "shell/Global.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/Stage.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A file that can't be opened gives an empty array, the same as an empty file, so callers see no
// separate error.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a message record as it would come from someone else: there is no IsMy, which makes its
// bubble a foreign one. Group 0 stands for a one-to-one message and leaves the group's name and
// type empty.
QJsonObject received(int type, const QString &content, const QString &code, const QString &name,
                     int group = 0) {
    return {{"Type", type},
            {"Content", content},
            {"SenderCode", code},
            {"SenderName", name},
            {"SendTime", 1700000000},
            {"Group", group},
            {"GroupName", group ? QStringLiteral("大一班家园群") : QString()},
            {"GroupType", group ? QStringLiteral("class") : QString()}};
}

// Looks the cell up afresh on every call. Opening a conversation replaces the cells, so a pointer
// kept from before must not be used afterwards. Null when the chat shows nothing.
ChatMessageCell *lastCell(ChatActivity *chat) {
    const QList<ChatMessageCell *> cells = chat->cells();
    return cells.isEmpty() ? nullptr : cells.last();
}

// The application and a partner, both connected to the chat server.
bool startOnline(ChatTestFixture &f, ChatPeer &partner) {
    // The order matters: the && chain stops at the first step that fails, and both connections
    // need the server that start() brings up.
    return f.start() && f.connectChat() && f.connectPeer(partner);
}

// Inserts at the cursor, so existing text would stay. The focus is set first because the send test
// later checks that sending takes it away.
void typeText(ChatActivity *chat, const QString &text) {
    chat->input()->lineEdit()->setFocus();
    chat->input()->lineEdit()->insert(text);
}
} // namespace

// Qt Test calls the private slots one after another and feeds a slot from its _data twin where
// there is one. Tests that need the application build their own fixture, so histories and
// connections don't carry over by way of a shared member.
class TestChat : public QObject {
    Q_OBJECT

private slots:
    void bubblesOfAHistory_data();
    void bubblesOfAHistory();
    void oneToOneShowsEveryKindOfMessage();
    void emoticonContentTable_data();
    void emoticonContentTable();
    void sendBarSendsTypedText();
    void ownBubbleSaysSendingUntilWritten();
    void emoticonBoxPagesByDrag();
    void pictureIsUploadedThenSent();
    void pictureGoesToTheConversationItWasChosenIn();
    void pictureOfAnEndedSessionIsNotSentForTheNextUser();
    void groupChatAddressesItsMembers();
    void receivedMessagesReachOnlyTheirConversation();
    void albumShareToSeveralFriends();

private:
    // Uploads a picture to the local server the way the application does; its address.
    QString upload(const QString &file) {
        // Turns the upload's callback into a blocking call: the callback stores the address and
        // emits uploaded(), which ends the wait. wait() counts only signals emitted while it runs,
        // so the answer has to come through the event loop. After five seconds without one the
        // result is empty, which callers check for.
        QString address;
        QSignalSpy done(this, &TestChat::uploaded);
        UploadApi::uploadImage(this, readAll(file), [&](const ApiAnswer<QString> &answer) {
            address = answer.value();
            emit uploaded();
        });
        return done.wait(5000) ? address : QString();
    }

signals:
    void uploaded();
};

// Each row pairs a raw record with the bubble it must become. The received text has guid "g1" but
// expects an empty one, while the own picture keeps "g2": a guid survives only in own bubbles.
void TestChat::bubblesOfAHistory_data() {
    using Bubble = ChatActivity::Bubble;
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<Bubble>("bubble");
    QTest::newRow("received text")
        << QJsonObject{{"Type", 1}, {"Content", "早上好"}, {"SenderName", "张伟"}, {"guid", "g1"}}
        << Bubble{"张伟", "早上好", false, 1, {}};
    QTest::newRow("own picture keeps its guid") << QJsonObject{{"Type", 3},
                                                               {"Content", ""},
                                                               {"SenderName", "李静"},
                                                               {"IsMy", true},
                                                               {"guid", "g2"}}
                                                << Bubble{"李静", "", true, 3, "g2"};
    // Type and content are converted leniently: the text "2" becomes the number 2, and the number
    // 7 becomes the text "7".
    QTest::newRow("numbers as text")
        << QJsonObject{{"Type", "2"}, {"Content", 7}, {"SenderName", "陈静"}}
        << Bubble{"陈静", "7", false, 2, {}};
    // Absent fields fall back to empty strings and false instead of dropping the record.
    QTest::newRow("nothing but a type") << QJsonObject{{"Type", 4}} << Bubble{{}, {}, false, 4, {}};
}

void TestChat::bubblesOfAHistory() {
    QFETCH(QJsonObject, record);
    QFETCH(ChatActivity::Bubble, bubble);
    // The same record goes in twice, so this also shows that repeats are not merged, even when
    // their guids are equal.
    QCOMPARE(ChatActivity::bubbles(QJsonArray{record, record}),
             (QList<ChatActivity::Bubble>{bubble, bubble}));
}

void TestChat::oneToOneShowsEveryKindOfMessage() {
    ChatTestFixture f;
    QVERIFY(f.start());
    // The pictures need real addresses on the local server, otherwise the loaders checked further
    // down would have nothing to fetch.
    const QString photo = upload(f.pictureFile({320, 240}, QColor(0x4A90D9), "photo"));
    const QString cover = upload(f.pictureFile({300, 300}, QColor(0x7ED321), "cover"));
    QVERIFY(!photo.isEmpty() && !cover.isEmpty());
    // The history is filled before the conversation is opened, so the cells come from stored
    // records and not from live messages.
    DataManager::addChatMessageUser("parent1", received(1,
                                                        "李老师您好，子涵今天有点咳嗽，麻烦多"
                                                        "留意一下她喝水的情况，谢谢！",
                                                        "parent1", "张伟"));
    QJsonObject own = ChatActivity::ownRecord(1, "好的，我会注意的。", {});
    DataManager::addChatMessageUser("parent1", own);
    DataManager::addChatMessageUser("parent1", received(2, "5", "parent1", "张伟"));
    DataManager::addChatMessageUser("parent1", received(3, photo, "parent1", "张伟"));
    // The content of a type 4 record is a list of fields parted by "|". The first is the cover's
    // address, and the loader is later expected to hold just that part.
    DataManager::addChatMessageUser("parent1",
                                    received(4, cover + "|12|3|春游踏青", "parent1", "张伟"));
    DataManager::addChatMessageUser("parent1", ChatActivity::ownRecord(2, "26", {}));

    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();
    QCOMPARE(chat->title(), QStringLiteral("张伟"));
    const QList<ChatMessageCell *> cells = chat->cells();
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells[0]->type(), 1);
    QCOMPARE(cells[0]->nameText()->text(), QStringLiteral("张伟"));
    // Own messages are headed "我" on screen, whatever sender name the record holds.
    QCOMPARE(cells[1]->nameText()->text(), QStringLiteral("我"));
    QVERIFY(cells[2]->face() && cells[2]->face()->id() == 5 && cells[2]->face()->playing());
    QVERIFY(cells[3]->image() && cells[4]->image() && cells[4]->caption());
    QCOMPARE(cells[4]->caption()->text(), QStringLiteral("好友相册分享"));
    QCOMPARE(cells[5]->face()->id(), 26);

    // Long texts wrap inside 0.7 of the width; own bubbles hug the right edge in orange,
    // others' the left edge in white.
    const qreal w = Global::stageWidth();
    // The extra 1 allows for rounding when the share of the width is turned into pixels.
    QVERIFY(cells[0]->bubble()->width() <= Global::calW(0.7) + 1);
    QVERIFY(cells[0]->text()->wordWrap());
    // Both edges keep a margin of 0.03 of the width. An own bubble is measured by its right end, x
    // plus width, because its left end moves with the length of the text; another's bubble is
    // measured by x alone.
    for (ChatMessageCell *cell : cells) {
        MiUI *bubble = cell->bubble();
        if (cell->isMy()) {
            QCOMPARE(bubble->bgColor(), ChatMessageCell::OwnFill);
            QCOMPARE(bubble->borderColor(), ChatMessageCell::OwnBorder);
            QVERIFY(qAbs(bubble->x() + bubble->width() - (w - Global::calW(0.03))) < 1);
        } else {
            QCOMPARE(bubble->bgColor(), ChatMessageCell::OtherFill);
            QCOMPARE(bubble->borderColor(), ChatMessageCell::OtherBorder);
            QVERIFY(qAbs(bubble->x() - Global::calW(0.03)) < 1);
        }
    }
    // The pictures load asynchronously, so the event loop has to run until both loaders are idle.
    // Screenshots taken earlier could show empty frames.
    QTRY_VERIFY(!cells[3]->image()->loader()->isLoading() &&
                !cells[4]->image()->loader()->isLoading());
    QCOMPARE(cells[3]->image()->loader()->url(), photo);
    QCOMPARE(cells[4]->image()->loader()->url(), cover);
    // The end of the conversation is in view.
    MiScrollView *scroll = chat->scrollView();
    // Without content taller than the view the next check would prove nothing. Scrolling moves the
    // pane upwards: with a view of 600 and content of 900, the end is in view at y = 600 - 900 =
    // -300.
    QVERIFY(scroll->contentHeight() > scroll->height());
    QCOMPARE(scroll->pane()->y(), scroll->height() - scroll->contentHeight());
    f.app().screenshot("chat_one_to_one");
    scroll->setOrginY();
    f.app().screenshot("chat_one_to_one_top");
    // Goes back to the end after the screenshot of the top, because the tap below aims at the
    // fifth of six cells, which has to be in view.
    scroll->setToBottom();

    // The album share opens its album.
    DebugLogCapture log;
    // The capture starts right before the tap, so a matching line comes from the tap and not from
    // building the chat.
    f.app().tapOn(cells[4]->image());
    QVERIFY(log.contains(QStringLiteral("链接至相册")));

    // Closed, the emoticons stop moving.
    chat->finish();
    QVERIFY(!cells[2]->face()->playing());
}

// A face of 0 in the second column means that the cell must have no face at all. The rows surround
// the accepted range 1 to 85: 0 and 86 fall just outside it, and text that isn't a number is
// treated the same way.
void TestChat::emoticonContentTable_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("face");
    QTest::newRow("first") << "1" << 1;
    QTest::newRow("85 is shown though never offered") << "85" << 85;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("86") << "86" << 0;
    QTest::newRow("not a number") << "笑" << 0;
}

void TestChat::emoticonContentTable() {
    QFETCH(QString, content);
    QFETCH(int, face);
    ChatTestFixture f;
    QVERIFY(f.start());
    DataManager::addChatMessageUser("parent1", received(2, content, "parent1", "张伟"));
    f.openOneToOne("parent1", "张伟");
    ChatMessageCell *cell = lastCell(f.chat());
    QVERIFY(cell);
    // A missing face is mapped to 0, so one comparison covers both the known and the unknown
    // numbers.
    QCOMPARE(cell->face() ? cell->face()->id() : 0, face);
    // An unknown number still has its (empty) bubble.
    QVERIFY(cell->bubble()->width() > 0 && cell->bubble()->isVisible());
}

void TestChat::sendBarSendsTypedText() {
    ChatTestFixture f;
    // Declared after the fixture and therefore destroyed before it, so the peer goes while the
    // fixture still exists.
    ChatPeer parent(QStringLiteral("parent1"), QStringLiteral("张伟"));
    QVERIFY(startOnline(f, parent));
    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();

    // Empty input: the add button stands where "发送" would be; tapping there sends nothing.
    QVERIFY(chat->addButton()->isVisible());
    QVERIFY(!chat->sendButton()->isVisible());
    f.app().tapOn(chat->addButton());
    // The add button has opened the box of pictures. It is put away again so that typing starts
    // from the plain layout.
    chat->hideSelectBox();
    QCOMPARE(chat->cells().size(), 0);

    typeText(chat, "明天记得带水杯");
    QVERIFY(chat->sendButton()->isVisible());
    QVERIFY(!chat->addButton()->isVisible());
    // Created only now, so that the count of 1 further down belongs to this one message.
    QSignalSpy fed(&ChatEvents::instance(), &ChatEvents::historyChanged);
    f.app().tapOn(chat->sendButton());

    QCOMPARE(chat->cells().size(), 1);
    QCOMPARE(lastCell(chat)->nameText()->text(), QStringLiteral("我"));
    QCOMPARE(lastCell(chat)->text()->text(), QStringLiteral("明天记得带水杯"));
    // Sending resets the bar: the text is cleared, the add button takes the place of the send
    // button again, and the line edit loses the focus that typeText() gave it.
    QVERIFY(chat->input()->isEmpty());
    QVERIFY(chat->addButton()->isVisible() && !chat->sendButton()->isVisible());
    QVERIFY(!chat->input()->lineEdit()->hasFocus());
    QCOMPARE(fed.count(), 1);

    // The stored record names both ends by code and real name. The "我" in the bubble is made for
    // display and never reaches the history; SenderName is "李静".
    const QJsonObject stored = DataManager::getChatMessageUser("parent1").last().toObject();
    QCOMPARE(stored.value("Type").toInt(), 1);
    QCOMPARE(stored.value("Content").toString(), QStringLiteral("明天记得带水杯"));
    QCOMPARE(stored.value("ReceiverCode").toString(), QStringLiteral("parent1"));
    QCOMPARE(stored.value("ReceiverName").toString(), QStringLiteral("张伟"));
    QCOMPARE(stored.value("SenderCode").toString(), QStringLiteral("teacher1"));
    QCOMPARE(stored.value("SenderName").toString(), QStringLiteral("李静"));
    QVERIFY(stored.value("IsMy").toBool());
    QCOMPARE(stored.value("Group").toInt(), 0);

    // Delivery passes through the server, so it is polled, unlike the cell and the stored record,
    // which are there as soon as the tap returns.
    QTRY_COMPARE(parent.received().size(), 1);
    QCOMPARE(parent.received().first().value("Type").toInt(), 1);
    QCOMPARE(parent.received().first().value("Content").toString(),
             QStringLiteral("明天记得带水杯"));
    QCOMPARE(parent.received().first().value("SenderCode").toString(), QStringLiteral("teacher1"));
}

void TestChat::ownBubbleSaysSendingUntilWritten() {
    ChatTestFixture f;
    QVERIFY(f.start());
    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();
    // No connection yet: the message waits and says so.
    const QString guid = chat->sendMsg("路上注意安全");
    ChatMessageCell *cell = lastCell(chat);
    QVERIFY(cell->isSending());
    QVERIFY(ChatSocket::isPending(guid));
    f.app().screenshot("chat_sending");

    // Reopened while still waiting: still sending.
    f.openOneToOne("parent1", "张伟");
    // Reopening built new cells, so the old pointer is replaced before it is used again. The state
    // has to be recovered from the pending guid, since the old cell is no longer there to remember
    // it.
    cell = lastCell(chat);
    QCOMPARE(cell->guid(), guid);
    QVERIFY(cell->isSending());

    QVERIFY(f.connectChat());
    // No partner is connected in this test, so the mark goes away once the message is written,
    // without anyone having received it.
    QTRY_VERIFY(!cell->isSending());
    QVERIFY(!ChatSocket::isPending(guid));
}

void TestChat::emoticonBoxPagesByDrag() {
    ChatTestFixture f;
    QVERIFY(f.start());
    f.openOneToOne("parent2", "陈静");
    ChatActivity *chat = f.chat();
    ChatSelectBox *box = chat->selectBox();
    MiScrollView *scroll = chat->scrollView();
    QVERIFY(!box->isVisible());
    QCOMPARE(scroll->height(), Global::calH(ChatActivity::ScrollHeight));

    f.app().tapOn(chat->faceButton());
    QVERIFY(box->isVisible() && box->strip()->isVisible() && !box->pictureArea()->isVisible());
    // Opening the box shortens the message list. The next lines follow the column downwards: the
    // list, the send bar and the box touch without gaps, and the box ends at the bottom of the
    // stage.
    QCOMPARE(scroll->height(), Global::calH(ChatActivity::ScrollHeightWithBox));
    QCOMPARE(chat->sendBar()->y(), scroll->y() + scroll->height());
    QCOMPARE(box->y(), chat->sendBar()->y() + chat->sendBar()->height());
    QCOMPARE(box->y() + box->height(), qreal(Global::stageHeight()));
    // Page 0 offers 1..21; the fifth shows a later frame than the others.
    QCOMPARE(box->entry(0)->name(), QStringLiteral("face_0"));
    // Entries count from 0 and their emoticon numbers from 1, so entry 83 is number 84. The 84
    // entries fill four pages of 21, and an index past the last gives null.
    QCOMPARE(box->entry(83)->name(), QStringLiteral("face_83"));
    QVERIFY(!box->entry(84));
    f.app().screenshot("chat_emoticons");

    const qreal w = Global::stageWidth();
    // Half the height of the box, so that these drags begin on the box and not on the messages or
    // the send bar.
    const qreal y = box->y() + box->height() / 2;
    // The drag distance that must be exceeded to turn a page. On a stage 640 wide, 0.3 of the
    // width is 192.
    const qreal turn = Global::calW(ChatSelectBox::PageDrag);
    struct Drag {
        qreal from, to;
        int page;
    };
    // The rows run in sequence on one box, so each expected page builds on the row before it: 0,
    // 0, 1, 0, 1, 2, 3, 3. Inserting or moving a row changes what the later ones must expect.
    const Drag drags[] = {
        {400, 400 + 200, 0},      // right on the first page: stays
        {400, 400 - turn, 0},     // exactly 0.3 of the width: stays
        {400, 400 - turn - 2, 1}, // a little more: next page
        {100, 100 + turn + 2, 0}, // back
        {450, 50, 1},
        {450, 50, 2},
        {450, 50, 3},
        {450, 50, 3}, // left on the last page: stays
    };
    for (const Drag &d : drags) {
        f.app().drag({d.from, y}, {d.to, y});
        QCOMPARE(box->currentPage(), d.page);
        // The pages lie side by side on the strip, each as wide as the stage, so page 2 puts the
        // strip at -2w.
        QCOMPARE(box->strip()->x(), -d.page * w);
        QVERIFY(chat->cells().isEmpty()); // a drag chooses nothing
    }
    // Twice the threshold still turns a single page, so it takes two such drags to get from page 3
    // to page 1.
    f.app().drag({100, y}, {100 + 2 * turn, y});
    f.app().drag({100, y}, {100 + 2 * turn, y});
    QCOMPARE(box->currentPage(), 1);

    // A press outside the box leaves the strip alone.
    f.app().drag({300, Global::calH(0.3)}, {50, Global::calH(0.3)});
    QCOMPARE(box->strip()->x(), -w);
    QVERIFY(!box->isVisible()); // the press on the messages put the box away
    QCOMPARE(scroll->height(), Global::calH(ChatActivity::ScrollHeight));

    // The page survives closing the box; the first entry of the second page is number 22.
    f.app().tapOn(chat->faceButton());
    QCOMPARE(box->currentPage(), 1);
    f.app().tapOn(box->entry(21));
    QCOMPARE(chat->cells().size(), 1);
    QCOMPARE(lastCell(chat)->type(), 2);
    QCOMPARE(lastCell(chat)->face()->id(), 22);
    // The number is stored as text. A JSON number 22 would not compare equal here.
    QCOMPARE(DataManager::getChatMessageUser("parent2").last().toObject().value("Content"),
             QJsonValue("22"));
}

void TestChat::pictureIsUploadedThenSent() {
    ChatTestFixture f;
    ChatPeer parent(QStringLiteral("parent1"), QStringLiteral("张伟"));
    QVERIFY(startOnline(f, parent));
    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();

    f.app().tapOn(chat->addButton());
    QVERIFY(chat->selectBox()->pictureArea()->isVisible());
    QVERIFY(!chat->selectBox()->strip()->isVisible());
    f.app().tapOn(chat->selectBox()->galleryButton());
    // The gallery belongs to the fixture: it only records that it was opened, and deliver() plays
    // the part of the user choosing a file.
    QVERIFY(f.pictures.gallery->isOpen());
    const QString file = f.pictureFile({200, 150}, QColor(0xF5A623), "orange");
    f.pictures.gallery->deliver(file);

    ChatMessageCell *cell = lastCell(chat);
    // The cell exists before the upload has ended, and it counts as sending during the upload too,
    // not only while the message waits for the socket.
    QVERIFY(cell && cell->type() == 3);
    ChatImage *image = cell->image();
    QVERIFY(image->isUploading());
    QVERIFY(cell->isSending());
    // Stored at once with no address; nothing sent yet.
    QCOMPARE(DataManager::getChatMessageUser("parent1").last().toObject().value("Content"),
             QJsonValue(""));
    // Cell and picture share one guid, which ties the upload to its message.
    QCOMPARE(image->guid, cell->guid());

    QSignalSpy ended(image, &ChatImage::uploadEnded);
    QVERIFY(ended.wait(5000));
    QVERIFY(ended.first().first().toBool());
    // The record stored with empty content is still the last one and now holds the address: the
    // upload completes the existing record instead of adding a second.
    const QString address =
        DataManager::getChatMessageUser("parent1").last().toObject().value("Content").toString();
    QVERIFY(address.startsWith(f.server().baseUrl()));
    QCOMPARE(image->loader()->url(), address);
    // The server gives back exactly the bytes of the chosen file, so the picture was not encoded
    // again on its way.
    QCOMPARE(f.server().get(QUrl(address).path()).body, readAll(file));
    QTRY_COMPARE(parent.received().size(), 1);
    QCOMPARE(parent.received().first().value("Type").toInt(), 3);
    QCOMPARE(parent.received().first().value("Content").toString(), address);
    QTRY_VERIFY(!cell->isSending());

    // Reopened: the uploaded picture is shown from its address.
    f.openOneToOne("parent1", "张伟");
    // The cell is new, so the address can only come from the stored history and not from the
    // upload that has ended.
    QCOMPARE(lastCell(chat)->image()->loader()->url(), address);
}

void TestChat::pictureGoesToTheConversationItWasChosenIn() {
    ChatTestFixture f;
    QVERIFY(f.start());
    QVERIFY(f.connectChat());
    ChatPeer first(QStringLiteral("parent1"), QStringLiteral("张伟"));
    ChatPeer second(QStringLiteral("parent2"), QStringLiteral("陈静"));
    QVERIFY(f.connectPeer(first) && f.connectPeer(second));

    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();
    f.app().tapOn(chat->addButton());
    f.app().tapOn(chat->selectBox()->galleryButton());
    f.pictures.gallery->deliver(f.pictureFile({64, 64}, Qt::darkCyan));
    // A QPointer turns null when the picture is deleted, so the test can check for that without
    // touching freed memory.
    QPointer<ChatImage> image = lastCell(chat)->image();
    // The wait is for the server's routing, because the picture, and uploadEnded with it,
    // disappears when the conversation changes.
    QSignalSpy routed(f.server().server().chatServer(), &ChatServer::messageRouted);
    // Another conversation is open before the upload answers; the old cell goes with it.
    f.openOneToOne("parent2", "陈静");
    QVERIFY(!image);
    QVERIFY(routed.wait(5000));

    QTRY_COMPARE(first.received().size(), 1);
    QCOMPARE(first.received().first().value("Type").toInt(), 3);
    const QString address = first.received().first().value("Content").toString();
    QVERIFY(address.startsWith(f.server().baseUrl()));
    // Checked after the first peer has its message, when a copy for the second would already have
    // been routed. The histories are checked the same way: parent1 has the address, parent2
    // nothing.
    QCOMPARE(second.received().size(), 0);
    QCOMPARE(
        DataManager::getChatMessageUser("parent1").last().toObject().value("Content").toString(),
        address);
    QVERIFY(DataManager::getChatMessageUser("parent2").isEmpty());
}

// An upload that answers after the user has logged out and another one has logged in sends
// nothing in the new user's name.
void TestChat::pictureOfAnEndedSessionIsNotSentForTheNextUser() {
    ChatTestFixture f;
    QVERIFY(f.start());
    // Offline, so that whatever would be sent waits in the outbox where it can be read.
    f.openOneToOne("parent1", "张伟");
    ChatActivity *chat = f.chat();
    f.app().tapOn(chat->addButton());
    f.app().tapOn(chat->selectBox()->galleryButton());
    f.pictures.gallery->deliver(f.pictureFile({64, 64}, Qt::darkCyan));
    ChatImage *image = lastCell(chat)->image();
    QVERIFY(image->isUploading());
    // The conversation stays open here, so the picture lives on and can report the end of its
    // upload.
    QSignalSpy ended(image, &ChatImage::uploadEnded);

    // Someone else is logged in now.
    Session::current().setLoginUser(LoginUser::fromJson(QJsonObject{
        {"user", "parent2"}, {"realname", "陈静"}, {"mobile", "13900000002"}, {"mid", 2}}));
    // The new user is set first and the data is initialised after that. From then on the history
    // with parent1 is the new user's, and it must be empty although the teacher's picture was
    // stored there.
    DataManager::init();
    // Both checks below mean something only once the upload has answered; before that they would
    // hold even if the answer sent something.
    QVERIFY(ended.wait(5000));
    QVERIFY(ChatOutbox::entries().isEmpty());
    QVERIFY(DataManager::getChatMessageUser("parent1").isEmpty());
}

void TestChat::groupChatAddressesItsMembers() {
    ChatTestFixture f;
    QVERIFY(f.start());
    ChatPeer member(QStringLiteral("parent2"), QStringLiteral("陈静"));
    QVERIFY(f.connectPeer(member));
    const QJsonObject group = f.classGroup();
    const int fid = group.value("id").toInt();
    const QString name = group.value("title").toString();
    // Group 0 marks a one-to-one message, so a missing id would quietly turn this into a different
    // test.
    QVERIFY(fid > 0);

    // Offline for now, so the commands wait in the outbox where they can be read.
    // Sent before the member list has arrived: addressed to nobody.
    f.openGroup(fid, "class", name);
    ChatActivity *chat = f.chat();
    QCOMPARE(chat->title(), QStringLiteral("(群聊)") + name);
    chat->sendMsg("早上好");
    // The fourth parameter is the list of addressees. The message still goes into the outbox, but
    // with an empty list.
    QCOMPARE(ChatOutbox::entries().last().params.at(3).toString(), QString());

    const QString key = QString::number(fid);
    // Opening the group requests its members, and the answer arrives later under the group id
    // written as text.
    QTRY_VERIFY(!DataManager::groupData().value(key).isEmpty());
    const QJsonArray members = DataManager::groupData().value(key);
    QStringList names;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QJsonObject m = members.at(i).toObject();
        QCOMPARE(m.value("mid").toInt(), i + 1);
        QCOMPARE(m.value("username"), m.value("realname")); // class groups go by names
        // The order is kept because the command below joins the names with commas in the order of
        // the member list.
        names << m.value("realname").toString();
    }
    QVERIFY(names.contains(QStringLiteral("陈静")));

    typeText(chat, "今天下午三点半放学");
    f.app().tapOn(chat->sendButton());
    // After the leading number the command holds the type, the text, the addressees, the group's
    // id, name and type, and finally the guid. The stored record has the same group fields but no
    // receiver code, as a group message has no single receiver.
    const QJsonObject stored = DataManager::getChatMessageGroup(fid).last().toObject();
    // The command carries the own record's guid, by which the server answers.
    QCOMPARE(ChatOutbox::entries().last().params,
             (QVariantList{2, 1, QStringLiteral("今天下午三点半放学"), names.join(','), fid, name,
                           QStringLiteral("class"), stored.value("guid").toString()}));
    QCOMPARE(stored.value("Group").toInt(), fid);
    QCOMPARE(stored.value("GroupName").toString(), name);
    QCOMPARE(stored.value("GroupType").toString(), QStringLiteral("class"));
    QCOMPARE(stored.value("ReceiverCode").toString(), QString());

    QVERIFY(f.connectChat());
    // Connecting sends what has waited. Two messages were queued but one arrives: "早上好" had no
    // addressees and so reaches nobody.
    QTRY_COMPARE(member.received().size(), 1);
    QCOMPARE(member.received().last().value("Content").toString(),
             QStringLiteral("今天下午三点半放学"));
    QCOMPARE(member.received().last().value("Group").toInt(), fid);

    // A member's answer appears in the group's chat.
    QSignalSpy in(&ChatEvents::instance(), &ChatEvents::messageReceived);
    member.sendMessage("收到，谢谢李老师", QStringLiteral("李静"), fid);
    QVERIFY(in.wait(5000));
    // Two own messages and the answer. The unaddressed one keeps its cell although no member
    // received it.
    QCOMPARE(chat->cells().size(), 3);
    QCOMPARE(lastCell(chat)->text()->text(), QStringLiteral("收到，谢谢李老师"));
    QCOMPARE(lastCell(chat)->nameText()->text(), QStringLiteral("陈静"));
    f.app().screenshot("chat_group");
}

void TestChat::receivedMessagesReachOnlyTheirConversation() {
    ChatTestFixture f;
    ChatPeer parent(QStringLiteral("parent1"), QStringLiteral("张伟"));
    QVERIFY(startOnline(f, parent));
    ChatActivity *chat = f.chat();
    QSignalSpy in(&ChatEvents::instance(), &ChatEvents::messageReceived);
    // Sends one message and blocks until the application has announced it, so the checks after
    // each call see its effect. QVERIFY leaves only the lambda: a timeout marks the test as
    // failed, but the caller goes on.
    auto say = [&](const QString &text) {
        parent.sendMessage(text);
        QVERIFY(in.wait(5000));
    };

    f.openOneToOne("parent1", "张伟");
    say("老师好");
    QCOMPARE(chat->cells().size(), 1);
    QCOMPARE(lastCell(chat)->nameText()->text(), QStringLiteral("张伟"));
    QVERIFY(!lastCell(chat)->isMy());

    f.openOneToOne("parent2", "陈静");
    say("在吗？");
    // The message from parent1 arrives while parent2's chat is open: no cell appears, but the
    // history with parent1 grows to two, which are shown on reopening.
    QCOMPARE(chat->cells().size(), 0);
    QCOMPARE(DataManager::getChatMessageUser("parent1").size(), 2);

    // A group record never lands in a one-to-one chat, nor a one-to-one one in a group.
    f.openOneToOne("parent1", "张伟");
    // updateMsg() is called directly, without the server or the history, so only the screen's own
    // filter decides. Sender and open partner match here; the group number 7 alone keeps the
    // message out.
    chat->updateMsg(received(1, "群消息", "parent1", "张伟", 7));
    QCOMPARE(chat->cells().size(), 2);
    f.openGroup(7, "free", "周末亲子活动群");
    chat->updateMsg(received(1, "私聊", "parent1", "张伟"));
    QCOMPARE(chat->cells().size(), 0);
    chat->updateMsg(received(1, "群消息", "parent1", "张伟", 7));
    QCOMPARE(chat->cells().size(), 1);
}

void TestChat::albumShareToSeveralFriends() {
    ChatTestFixture f;
    QVERIFY(f.start());
    ChatActivity *chat = f.chat();
    const QString share = QStringLiteral("http://x/cover.png|12|3|春游");
    // No conversation is open, so the receivers come from the arguments alone. Codes and names are
    // paired by position: parent2 goes with "陈静".
    chat->sendPhotoMsg(share, {"parent1", "parent2", "parent3"}, {"张伟", "陈静", "刘洋"});
    for (const QString &who : {"parent1", "parent2", "parent3"}) {
        const QJsonArray list = DataManager::getChatMessageUser(who);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toObject().value("Type").toInt(), 4);
        QCOMPARE(list.first().toObject().value("ReceiverCode").toString(), who);
    }
    QCOMPARE(DataManager::getChatMessageUser("parent2").first().toObject().value("ReceiverName"),
             QJsonValue("陈静"));
    const QList<ChatOutbox::Entry> entries = ChatOutbox::entries();
    QCOMPARE(entries.size(), 1);
    // One command serves the three friends, yet each has a record of their own, so the entry keeps
    // three guids. The command itself carries the first of them, the codes joined by commas, and
    // group 0 with no name or type.
    QCOMPARE(entries.first().guids.size(), 3);
    QCOMPARE(entries.first().params,
             (QVariantList{2, 4, share, QStringLiteral("parent1,parent2,parent3"), 0, QString(),
                           QString(), entries.first().guids.first()}));
}

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the class is declared in a source file, and the generated code must see that
// declaration.
QTEST_MAIN(TestChat)
#include "tst_chat.moc"
