// Friends and group chats end to end: the application logged in through its login screen
// against the in-process platform server; the other users act through plain HTTP requests
// and chat connections in the same process, or take the application over by logging in.
#include "ChatPeer.h"
#include "ScreenFixture.h"

#include "chat/ChatActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneFragment.h"
#include "contacts/PhoneUI.h"
#include "friends/AddGroupActivity.h"
#include "friends/FriendInfoActivity.h"
#include "friends/GroupActivity.h"
#include "friends/GroupDetailActivity.h"
#include "friends/GroupMemberCell.h"
#include "friends/GroupViewAdapter.h"
#include "friends/NewFriendAcceptActivity.h"
#include "friends/NewFriendActivity.h"
#include "friends/NewFriendAdd1Activity.h"
#include "friends/NewFriendAdd2Activity.h"
#include "friends/NewFriendViewAdapter.h"
#include "friends/SelectFriendActivity.h"
#include "home/MainActivity.h"
#include "net/SocketAliveManager.h"
#include "server/Database.h"
#include "shell/DataManager.h"
#include "widgets/SearchBarUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QtTest>

namespace {

// Takes a directory, a shown name and a section such as "free" or "class". A null result means no
// such row, and several tests rely on that to prove absence.
constexpr auto contact = &ScreenFixture::contactRow;

MainActivity *mainScreen() {
    return Global::activity<MainActivity>();
}

// Not a plain getter: every call switches the main screen to tab 2, so the directory is the
// selected page when its rows are looked up or tapped.
PhoneUI *contacts() {
    mainScreen()->selectTab(2);
    return static_cast<PhoneFragment *>(mainScreen()->page(2))->phoneUI();
}

// Builds a fresh snapshot from the list's JSON. Waiting loops must call it again on each try
// instead of keeping an earlier result.
QList<FriendRequestRow> requestRows(NewFriendActivity *screen) {
    QList<FriendRequestRow> rows;
    for (const QJsonValue &v : screen->listView()->getAllData())
        rows << FriendRequestRow::fromJson(v.toObject());
    return rows;
}

// Gives the first row that matches both type and name, or -1. The type is needed because one
// person can appear as a search result and as a request.
int rowOf(NewFriendActivity *screen, int type, const QString &name) {
    const QList<FriendRequestRow> rows = requestRows(screen);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].type == type && rows[i].name == name)
            return i;
    return -1;
}

// The position must have a cell. Cells and data rows share their index, so a result of rowOf() can
// be passed on once it is known not to be -1.
MiButton *rowButton(NewFriendActivity *screen, int position) {
    return static_cast<NewFriendViewAdapter *>(screen->listView()->cellAt(position))->button();
}

// Going through QVariant gives text for a number as well as for a string; QJsonValue::toString()
// alone would turn a number into an empty string.
QString idOf(const QJsonObject &record) {
    return record.value("mid").toVariant().toString();
}

// An answer without a status reads as 0, so it can't pass for the 1 that the tests take as
// success.
int status(const QJsonObject &answer) {
    return answer.value("status").toVariant().toInt();
}

// Asks the platform instead of the screen, which lets a test check the side of a friendship that
// the application isn't logged in as.
QStringList friendNames(ServerFixture &server, const QString &mid) {
    QStringList names;
    const QJsonObject answer = server.post("getFirendsList1", {{"mid", mid}});
    for (const QJsonValue &v : answer.value("data").toObject().value("free").toArray())
        names << v.toObject().value("realname").toString();
    return names;
}

// Searches a number on the request screen and goes through both add screens with a message.
NewFriendAdd2Activity *requestTo(ScreenFixture &f, NewFriendActivity *screen, const QString &number,
                                 const QString &message, const QString &shots = {}) {
    screen->searchBar()->input()->setText(number);
    f.tapOn(screen->searchBar()->button());
    // The old request list may still be showing, so the wait ends only when a single Found row
    // carries this very number. Failure is reported as null, because QVERIFY's bare return can't
    // be used in a function with a result.
    if (!QTest::qWaitFor([&] {
            const QList<FriendRequestRow> rows = requestRows(screen);
            return rows.size() == 1 && rows.first().type == FriendRequestRow::Found &&
                   rows.first().mobile == number;
        }))
        return nullptr;
    if (!shots.isEmpty())
        f.screenshot(shots + "_search");
    f.tapOn(rowButton(screen, 0));
    // The first screen must name the found person as "name number", which shows that the tapped
    // row was handed over.
    auto *add1 = Global::activity<NewFriendAdd1Activity>();
    if (!add1->opened() ||
        add1->personText()->text() != requestRows(screen).first().name + " " + number)
        return nullptr;
    if (!shots.isEmpty())
        f.screenshot(shots + "_add1");
    f.tapOn(add1->addButton());
    auto *add2 = Global::activity<NewFriendAdd2Activity>();
    // The first screen must be gone once the second is open, as callers expect the request screen
    // on top right after a successful send.
    if (add1->opened() || !add2->opened())
        return nullptr;
    // The message is filled in but not sent, so callers can take a picture first or check how the
    // platform answers the send.
    add2->messageInput()->setText(message);
    return add2;
}

// Only the opening is checked here. The rows arrive later, so callers wait for the ones they need.
NewFriendActivity *openRequests(ScreenFixture &f) {
    f.tapOn(contacts()->newFriendEntry());
    auto *screen = Global::activity<NewFriendActivity>();
    return screen->opened() ? screen : nullptr;
}

// Walks the cells, not the data, because callers need something to tap; null also serves as proof
// that a group is no longer listed.
GroupViewAdapter *groupRow(GroupActivity *groups, const QString &title) {
    for (MiViewAdapter *cell : groups->listView()->cells())
        if (auto *row = static_cast<GroupViewAdapter *>(cell); row->titleText()->text() == title)
            return row;
    return nullptr;
}

// Finds a contact by the directory's search and taps it.
void tapContact(ScreenFixture &f, const QString &name) {
    PhoneUI *phone = contacts();
    phone->searchText()->setText(name);
    f.tapOn(phone->searchButton());
    // The name must be listed under "free"; class contacts aren't reached this way.
    f.tapOn(contact(phone, name, "free"));
    // Later steps look up other names, so the field is emptied and the directory bound again
    // instead of staying narrowed to this person.
    phone->searchText()->setText(QString());
    phone->bind();
}

// Ticks a contact of the chooser: a tap on its box when it is on the screen, else as a tap
// would.
void tick(ScreenFixture &f, PhoneCell2UI *cell) {
    // The box is measured in scene coordinates, and only the lower edge matters: a centre 5 above
    // the stage's bottom counts as out of reach, one 20 above it is tapped.
    const QPointF centre = cell->checkBox()->mapToScene(cell->checkBox()->boundingRect().center());
    if (centre.y() < Global::stageHeight() - 10)
        f.tapOn(cell->checkBox());
    else
        cell->checkBox()->setChecked(true, true);
}

} // namespace

// Each test builds its own ScreenFixture and counts on untouched demo data: the first one ends the
// friendship of parent1 and parent2, while the group test needs parent2 among the friends.
class TestFriends : public QObject {
    Q_OBJECT

private slots:
    // Follows one friendship through its whole life: request, repeated request, acceptance, chat
    // and removal. The application is parent1 at first and parent2 from the acceptance on.
    void strangersBecomeFriendsChatAndPart() {
        ScreenFixture f(ScreenFixture::chatting("parent1"));
        QVERIFY(f.start());
        ServerFixture &server = f.server();
        const QString mid1 = idOf(server.login("parent1"));
        const QString mid2 = idOf(server.login("parent2"));
        // The demo has them as friends; here they start as strangers.
        QCOMPARE(status(server.postAs("parent2", "delFirendsCon", {{"mid", mid2}, {"fid", mid1}})),
                 1);

        NewFriendActivity *requests = openRequests(f);
        QVERIFY(requests);
        QTRY_VERIFY(rowOf(requests, FriendRequestRow::Received, "刘洋") >= 0);
        f.screenshot("friends_requests");

        NewFriendAdd2Activity *add2 =
            requestTo(f, requests, "13800000002", "我是张子涵的爸爸", "friends");
        QVERIFY(add2);
        f.screenshot("friends_add2");
        f.tapOn(add2->sendButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), requests);
        // Position 0 alone would prove nothing, since the found person stood there too. The type
        // Sent shows that the search result has given way to the request list.
        QTRY_COMPARE(rowOf(requests, FriendRequestRow::Sent, "陈静"), 0);
        QCOMPARE(requestRows(requests).first().state, int(FriendRequestRow::Waiting));
        QCOMPARE(static_cast<NewFriendViewAdapter *>(requests->listView()->cellAt(0))
                     ->stateLabel()
                     ->text(),
                 QString("等待验证"));

        // Asking twice: the platform says why, and the message stays to be changed.
        add2 = requestTo(f, requests, "13800000002", "再加一次");
        QVERIFY(add2);
        // The second request gets through the search and both add screens; it is turned down only
        // when sent.
        f.tapOn(add2->sendButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("已有等待验证的好友申请"));
        QCOMPARE(ScreenFixture::topScreen(), add2);
        QCOMPARE(add2->messageInput()->text(), QString("再加一次"));

        // parent2 sees the request and accepts it.
        QVERIFY(f.logIn("parent2"));
        requests = openRequests(f);
        QVERIFY(requests);
        QTRY_VERIFY(rowOf(requests, FriendRequestRow::Received, "张伟") >= 0);
        // The position is looked up once the row is there and then used for the message, the
        // button and the tap, so nothing in between may reload the list.
        const int row = rowOf(requests, FriendRequestRow::Received, "张伟");
        QCOMPARE(requestRows(requests).at(row).msg, QString("我是张子涵的爸爸"));
        QVERIFY(rowButton(requests, row)->isVisible());
        QCOMPARE(rowButton(requests, row)->text(), QString("接受"));
        f.screenshot("friends_received");
        f.tapOn(rowButton(requests, row));
        auto *accept = Global::activity<NewFriendAcceptActivity>();
        QVERIFY(accept->opened());
        QCOMPARE(accept->nameText()->text(), QString("张伟"));
        QCOMPARE(accept->messageText()->text(), QString("我是张子涵的爸爸"));
        f.screenshot("friends_accept");
        f.tapOn(accept->acceptButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), requests);
        QVERIFY(!accept->opened());
        // While the list reloads, rowOf() may give -1. value() then returns a default row and the
        // wait goes on, where at() would assert.
        QTRY_COMPARE(
            requestRows(requests).value(rowOf(requests, FriendRequestRow::Received, "张伟")).state,
            int(FriendRequestRow::Accepted));

        // Both see each other in their contacts.
        QTRY_VERIFY(contact(contacts(), "张伟", "free"));
        // Read from the platform for parent1, the side not on the screen; a count of exactly 1
        // also rules out a double entry.
        QCOMPARE(friendNames(server, mid1).count("陈静"), 1);
        // Closing the requests uncovers the directory for the picture and the taps that follow.
        requests->finish();
        f.screenshot("friends_contacts");

        // A chat from the friend's page reaches the other side.
        ChatPeer parent1("parent1", "张伟");
        // Both ends have to be connected before the message is sent: first the peer, which uses
        // the account the application has given up, then the application's own chat.
        QVERIFY(f.connectPeer(parent1));
        QVERIFY(f.waitForChat());
        tapContact(f, "张伟");
        auto *info = Global::activity<FriendInfoActivity>();
        QVERIFY(info->opened());
        QCOMPARE(info->title(), QString("张伟"));
        QCOMPARE(info->nameText()->text(), QString("张伟"));
        QVERIFY(info->messageButton()->isVisible());
        QVERIFY(info->deleteButton()->isVisible());
        f.screenshot("friends_info");
        f.tapOn(info->messageButton());
        ChatActivity *chat = ChatActivity::getInstance();
        // The friend's page closes itself as the chat opens.
        QVERIFY(chat->opened() && !info->opened());
        // Conversations are keyed by account name, not by the shown name.
        QCOMPARE(chat->conversation().username, QString("parent1"));
        chat->sendMsg("张爸爸好");
        QTRY_COMPARE(parent1.contents(), QStringList({"张爸爸好"}));
        chat->finish();

        // A pupil whose parents have no account: nobody to message, nothing to delete.
        PhoneCell2UI *pupil = contact(contacts(), "安若曦", "class");
        QVERIFY(pupil);
        // Opened directly with the pupil's record. The screen object is the one used before, so
        // info still points to the page being checked.
        Global::openActivity<FriendInfoActivity>(FriendInfoParam{pupil->data}.toParam());
        QCOMPARE(info->nameText()->text(), QString("安若曦的家长"));
        QVERIFY(!info->messageButton()->isVisible());
        QVERIFY(!info->deleteButton()->isVisible());
        f.screenshot("friends_info_pupil");
        info->finish();

        // One removes the other; the page stays, the contacts lose the friend.
        tapContact(f, "张伟");
        QVERIFY(info->opened());
        f.tapOn(info->deleteButton());
        // The button goes only when the platform has answered, hence the retrying check.
        QTRY_VERIFY(!info->deleteButton()->isVisible());
        QVERIFY(info->opened());
        QVERIFY(!info->deleteButton()->isVisible());
        QTRY_VERIFY(!contact(contacts(), "张伟", "free"));
        // parent2 did the deleting, yet parent1's list must lose its entry too: a friendship ends
        // for both sides at once.
        QCOMPARE(friendNames(server, mid1).count("陈静"), 0);
    }

    // Covers a number nobody has and two numbers whose owners can be found but not added.
    void searchesThatFindNobodyOrNoOneToAdd() {
        ScreenFixture f(ScreenFixture::chatting("parent1"));
        QVERIFY(f.start());
        NewFriendActivity *requests = openRequests(f);
        QVERIFY(requests);
        // More than one row marks the full request list, as a search that succeeds leaves a single
        // row. The same test is used after the empty search below.
        QTRY_VERIFY(requestRows(requests).size() > 1);

        // A number without an account: the platform's word, and no row to add.
        requests->searchBar()->input()->setText("19900000000");
        f.tapOn(requests->searchBar()->button());
        QTRY_VERIFY(ScreenFixture::shownMessage().contains("没有找到"));
        QTRY_VERIFY(requests->listView()->getAllData().isEmpty());
        f.screenshot("friends_search_nobody");

        // An empty search lists the requests again.
        requests->searchBar()->input()->setText("");
        f.tapOn(requests->searchBar()->button());
        QTRY_VERIFY(requestRows(requests).size() > 1);

        // The first number is the user's own, the second belongs to someone who is already a
        // friend. Both are found by the search and refused only on sending.
        const struct {
            const char *number;
            const char *refusal;
        } cases[] = {{"13800000001", "不能添加自己为好友"}, {"13900000001", "你们已经是好友了"}};
        for (const auto &c : cases) {
            NewFriendAdd2Activity *add2 = requestTo(f, requests, c.number, "你好");
            QVERIFY2(add2, c.number);
            f.tapOn(add2->sendButton());
            // The two refusals differ in wording, so the message left from the first case can't
            // satisfy the second.
            QTRY_COMPARE(ScreenFixture::shownMessage(), QString(c.refusal));
            QCOMPARE(ScreenFixture::topScreen(), add2);
            // Closes the add screen, because the next search starts on the request screen.
            add2->finish();
        }
        // Nothing was sent.
        QCOMPARE(rowOf(requests, FriendRequestRow::Sent, "张伟"), -1);
    }

    // Accepting has two effects, marking the request and storing the friendship. This test makes
    // the second fail and expects the same screen to finish the job later.
    void acceptingWaitsForTheFriendshipAndCanBeTriedAgain() {
        ScreenFixture f(ScreenFixture::chatting("parent1"));
        QVERIFY(f.start());
        NewFriendActivity *requests = openRequests(f);
        QVERIFY(requests);
        QTRY_VERIFY(rowOf(requests, FriendRequestRow::Received, "刘洋") >= 0);
        f.tapOn(rowButton(requests, rowOf(requests, FriendRequestRow::Received, "刘洋")));
        auto *accept = Global::activity<NewFriendAcceptActivity>();
        QVERIFY(accept->opened());

        // The request is marked, the friendship cannot be stored.
        Database *db = f.server().server().database();
        // The trigger aborts inserts into friendships alone, so the request itself can still be
        // marked before the platform reports the error.
        db->execute("CREATE TRIGGER no_friends BEFORE INSERT ON friendships BEGIN"
                    " SELECT RAISE(ABORT, 'disk full'); END");
        f.tapOn(accept->acceptButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("服务器内部错误，请稍后再试"));
        QCOMPARE(ScreenFixture::topScreen(), accept);
        // Accepting stays possible so that the missing friendship can be stored. Refusing doesn't,
        // since the request is already marked as accepted.
        QVERIFY(accept->acceptButton()->isEnabled());
        QVERIFY(!accept->refuseButton()->isEnabled());

        db->execute("DROP TRIGGER no_friends");
        f.tapOn(accept->acceptButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), requests);
        QTRY_VERIFY(contact(contacts(), "刘洋", "free"));
        // Exactly one entry: the failed first try followed by the second must not leave the friend
        // listed twice.
        QCOMPARE(friendNames(f.server(), idOf(f.server().login("parent1"))).count("刘洋"), 1);

        // Refusing the other waiting request.
        const int other = rowOf(requests, FriendRequestRow::Received, "黄丽");
        QVERIFY(other >= 0);
        f.tapOn(rowButton(requests, other));
        QVERIFY(accept->opened());
        // The screen is the one whose refuse button was disabled above, so opening it for another
        // request has to make the button usable again.
        f.tapOn(accept->refuseButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), requests);
        QTRY_COMPARE(
            requestRows(requests).value(rowOf(requests, FriendRequestRow::Received, "黄丽")).state,
            int(FriendRequestRow::Refused));
    }

    // One long test, because every stage works on the group made at its start: naming, adding
    // members, chatting, leaving and the state after the group is gone.
    void groupFromCreationToTheLastOneLeaving() {
        ScreenFixture f(ScreenFixture::chatting("parent1"));
        QVERIFY(f.start());
        ServerFixture &server = f.server();

        f.tapOn(contacts()->groupEntry());
        auto *groups = Global::activity<GroupActivity>();
        QVERIFY(groups->opened());
        QTRY_VERIFY(groupRow(groups, "周末亲子活动群"));
        // The first entry of the list is a class group, ahead of the groups that users made.
        QCOMPARE(groups->listView()->getData(0).toObject().value("type").toString(),
                 QString("class"));
        f.screenshot("groups_list");

        // Naming it: nothing, blanks, then a name.
        f.tapOn(groups->addButton());
        auto *add = Global::activity<AddGroupActivity>();
        QVERIFY(add->opened());
        for (const char *name : {"", "   "}) {
            add->titleInput()->setText(name);
            f.tapOn(add->createButton());
            // Compared without retrying: the refusal of an empty or blank name has to be there
            // right after the tap.
            QCOMPARE(ScreenFixture::shownMessage(), QString("请填写群名称"));
            QCOMPARE(ScreenFixture::topScreen(), add);
        }
        add->titleInput()->setText("周六爬山");
        f.screenshot("groups_add");
        f.tapOn(add->createButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), groups);
        QTRY_VERIFY(groupRow(groups, "周六爬山"));

        f.tapOn(groupRow(groups, "周六爬山"));
        auto *detail = GroupDetailActivity::getInstance();
        // The list closes when a group opens, which is why it has to be opened again further down.
        QVERIFY(detail->opened() && !groups->opened());
        // Kept as a copy, since the detail screen shows another group later while this id is
        // needed to the end.
        const GroupParam group = detail->group();
        QCOMPARE(group.type, QString("free"));
        QTRY_COMPARE(detail->rows().size(), 1);
        // A grid row always has four places, and those without a member show an empty name.
        QCOMPARE(detail->rows().first()->shownNames(), QStringList({"张伟", "", "", ""}));
        QVERIFY(detail->rows().first()->addButton()->isVisible());
        QVERIFY(detail->leaveButton()->isVisible());
        f.screenshot("group_detail_one");

        // Three more through the chooser: a friend by account, two class contacts by number.
        f.tapOn(detail->rows().first()->addButton());
        auto *chooser = Global::activity<SelectFriendActivity>();
        QVERIFY(chooser->opened());
        QTRY_VERIFY(contact(chooser->phoneUI(), "陈静", "free"));
        // The chooser uses the same directory component as the contacts page, but without the
        // entry for new friends.
        QVERIFY(!chooser->phoneUI()->newFriendEntry());
        tick(f, contact(chooser->phoneUI(), "陈静", "free"));
        tick(f, contact(chooser->phoneUI(), "安若曦", "class")); // no account: passed over
        tick(f, contact(chooser->phoneUI(), "刘思雨", "class"));
        tick(f, contact(chooser->phoneUI(), "李静", "class"));
        // Four are ticked but only three can join: with the creator that makes 1 + 3 = 4 members,
        // not 5.
        QCOMPARE(chooser->chosen().size(), 4);
        f.screenshot("friends_chooser");
        f.tapOn(chooser->confirmButton());
        QTRY_VERIFY(!chooser->opened());
        // The add entry needs a place of its own: 4 members + 1 = 5 places, hence a second row
        // whose names are all empty.
        QTRY_COMPARE(detail->rows().size(), 2);
        // The members are accounts, so the pupil ticked as 刘思雨 appears here as the parent 刘洋.
        QCOMPARE(detail->rows().at(0)->shownNames(), QStringList({"张伟", "陈静", "李静", "刘洋"}));
        QCOMPARE(detail->rows().at(1)->shownNames(), QStringList({"", "", "", ""}));
        QVERIFY(detail->rows().at(1)->addButton()->isVisible());
        // The name row must move down as the grid grows, or the second row would cover it.
        QVERIFY(detail->nameRow()->y() > detail->rows().at(1)->y());
        f.screenshot("group_detail_four");

        // A group message reaches every member.
        ChatPeer parent2("parent2", "陈静"), parent3("parent3", "刘洋"),
            teacher1("teacher1", "李静");
        // A message sent before everyone is connected might not reach them as a live one, so the
        // three peers and the application's own chat are all ready first.
        for (ChatPeer *peer : {&parent2, &parent3, &teacher1})
            QVERIFY(f.connectPeer(*peer));
        QVERIFY(f.waitForChat());
        f.tapOn(detail->chatButton());
        ChatActivity *chat = ChatActivity::getInstance();
        QVERIFY(chat->opened() && !detail->opened());
        QCOMPARE(chat->title(), QString("(群聊)周六爬山"));
        // The members are stored under the group's id written as text; all four must be known once
        // the chat is open.
        QCOMPARE(DataManager::groupData().value(QString::number(group.id)).size(), 4);
        chat->sendMsg("周六早上八点出发");
        for (ChatPeer *peer : {&parent2, &parent3, &teacher1})
            QTRY_COMPARE(peer->contents(), QStringList({"周六早上八点出发"}));
        chat->finish();

        // A class group: no add entry shown, no leave button.
        Global::openActivity<GroupActivity>();
        QTRY_VERIFY(groupRow(groups, "大一班家园群"));
        // The same detail object now shows a class group, so the buttons that the free group had
        // shown must be hidden again.
        f.tapOn(groupRow(groups, "大一班家园群"));
        QVERIFY(detail->opened());
        QTRY_VERIFY(!detail->rows().isEmpty());
        for (GroupMemberCell *row : detail->rows())
            QVERIFY(!row->addButton()->isVisible());
        QVERIFY(!detail->leaveButton()->isVisible());
        QVERIFY(detail->rows().first()->shownNames().first() == "李静");
        f.screenshot("group_detail_class");

        // The others leave; the last one out deletes the group.
        for (const char *account : {"parent2", "parent3", "teacher1"})
            QCOMPARE(status(server.postAs(account, "exitClubCon",
                                          {{"mid", idOf(server.login(account))},
                                           {"id", QString::number(group.id)}})),
                     1);
        // The others left through plain requests the application knows nothing of, so the page is
        // opened again to load the shrunken group.
        Global::openActivity<GroupDetailActivity>(group.toParam());
        QTRY_COMPARE(detail->rows().size(), 1);
        QCOMPARE(detail->rows().first()->shownNames(), QStringList({"张伟", "", "", ""}));
        f.tapOn(detail->leaveButton());
        // Leaving brings the list back, which must have dropped this group and kept the other one.
        QTRY_COMPARE(ScreenFixture::topScreen(), groups);
        QTRY_VERIFY(!groupRow(groups, "周六爬山"));
        QVERIFY(groupRow(groups, "周末亲子活动群"));
        // Asking the platform directly shows that the group is really gone and not just missing
        // from this user's list.
        QCOMPARE(server.post("getClubCon1", {{"id", QString::number(group.id)}, {"type", "free"}})
                     .value("msg")
                     .toString(),
                 QString("群不存在或已解散"));

        // A page still showing the deleted group: an empty grid and the platform's word.
        Global::openActivity<GroupDetailActivity>(group.toParam());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("群不存在或已解散"));
        QVERIFY(detail->rows().isEmpty());
        // Both refusals have the same text. Clearing the first makes sure the next check sees the
        // answer to the leave button.
        Global::hideMsg();
        f.tapOn(detail->leaveButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("群不存在或已解散"));
        // A failed leave keeps the page open, unlike the successful one above.
        QCOMPARE(ScreenFixture::topScreen(), detail);
    }

    // The detail screen keeps its grid rows in a pool. Going from a large group to a small one
    // must release the surplus rows with nothing of the old group on them.
    void reopeningForASmallerGroupLeavesNoRowsBehind() {
        ScreenFixture f(ScreenFixture::chatting("parent1"));
        QVERIFY(f.start());
        auto *detail = GroupDetailActivity::getInstance();
        const QJsonObject clubs =
            f.server().post("getClubList1", {{"mid", idOf(f.server().login("parent1"))}});
        const QJsonObject bigClass =
            clubs.value("data").toObject().value("class").toArray().first().toObject();
        Global::openActivity<GroupDetailActivity>(GroupParam{
            bigClass.value("id").toVariant().toInt(), bigClass.value("title").toString(), "class"}
                                                      .toParam());
        QTRY_VERIFY(detail->rows().size() > 1);
        // The size after the larger group is the mark: the smaller one needs fewer rows, so the
        // pool must neither grow nor shrink.
        const size_t pooled = detail->pool().size();

        const QJsonObject free =
            clubs.value("data").toObject().value("free").toArray().first().toObject();
        Global::openActivity<GroupDetailActivity>(
            GroupParam{free.value("id").toVariant().toInt(), free.value("title").toString(), "free"}
                .toParam());
        QTRY_COMPARE(detail->rows().size(), 1);
        QCOMPARE(detail->pool().size(), pooled); // reused, not made again
        int onPage = 0;
        // The rule for the pool is that a row is on the page exactly when it is marked used; one
        // taken off has no parent item and a group id of 0.
        for (GroupMemberCell *row : detail->pool())
            if (row->parentItem()) {
                ++onPage;
                QVERIFY(row->used);
            } else {
                QVERIFY(!row->used && row->groupId == 0);
            }
        QCOMPARE(onPage, 1);
        // Three members and the add entry fill 3 + 1 = 4 places, which is just one row.
        QCOMPARE(detail->rows().first()->shownNames(), QStringList({"张伟", "陈静", "李静", ""}));
    }
};

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
