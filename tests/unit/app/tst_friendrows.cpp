// The pure parts of the friends and group screens: request rows, what a row offers, a
// contact's page, the chooser's member texts, the member grid and group names.
#include "albums/AlbumShare.h"
#include "albums/ClassPhotoBrowserParam.h"
#include "friends/AddGroupActivity.h"
#include "friends/FriendInfoActivity.h"
#include "friends/FriendRequestRow.h"
#include "friends/GroupActivity.h"
#include "friends/GroupDetailActivity.h"
#include "friends/NewFriendViewAdapter.h"
#include "friends/SelectFriendActivity.h"
#include "net/api/AccountApi.h"
#include "net/api/SocialApi.h"

#include <QtTest>

namespace {

// Flattens a row to type:name:msg, so that one comparison covers order, direction and texts and a
// failure prints readably.
QStringList namesOf(const QList<FriendRequestRow> &rows) {
    QStringList out;
    for (const FriendRequestRow &r : rows)
        out << QString::number(r.type) + ":" + r.name + ":" + r.msg;
    return out;
}

// Reduces the grid to its row lengths, which is all the layout table needs.
QList<int> rowSizes(const QList<QJsonArray> &rows) {
    QList<int> sizes;
    for (const QJsonArray &row : rows)
        sizes << int(row.size());
    return sizes;
}

// Numbers the members from 1, which leaves mid 0 free to mark the add entry of the grid.
QJsonArray members(int n) {
    QJsonArray list;
    for (int i = 1; i <= n; ++i)
        list.append(QJsonObject{{"mid", i}, {"realname", QString("成员%1").arg(i)}});
    return list;
}

} // namespace

// Each test calls static functions on values built in place. No activity is created and no context
// is needed, which is why the guiless main is enough.
class TestFriendRows : public QObject {
    Q_OBJECT

private slots:
    // Requests the user sent (m_info) come first as type 1 and are named after the other side,
    // f_real. Received ones (f_info) follow as type 2, named after the sender, m_real.
    void requestRowsSentThenReceived() {
        // The second sent request has its ids and state as text and the others have numbers, so
        // parsing must accept both.
        const FriendRequests requests = FriendRequests::fromJson(QJsonObject{
            {"m_info",
             QJsonArray{
                 QJsonObject{{"mid", 3}, {"fid", 4}, {"state", 0}, {"f_real", "陈静"}},
                 QJsonObject{{"mid", "3"}, {"fid", "6"}, {"state", "2"}, {"f_real", "黄丽"}}}},
            {"f_info", QJsonArray{QJsonObject{{"mid", 5},
                                              {"fid", 3},
                                              {"state", 0},
                                              {"m_real", "刘洋"},
                                              {"message", "我是刘思雨的爸爸"}}}},
        });
        const QList<FriendRequestRow> rows = FriendRequestRow::fromRequests(requests);
        // Sent rows carry a fixed text. The received row shows the message the sender wrote.
        QCOMPARE(namesOf(rows), QStringList({"1:陈静:申请加对方为好友", "1:黄丽:申请加对方为好友",
                                             "2:刘洋:我是刘思雨的爸爸"}));
        // The text "2" has to arrive as the number behind Refused.
        QCOMPARE(rows.at(1).state, int(FriendRequestRow::Refused));
        // mid stays the sender and fid the receiver for received rows too; the two are not swapped
        // to put the other person first.
        QCOMPARE(rows.at(2).mid, 5);
        QCOMPARE(rows.at(2).fid, 3);
        // The row travels to the next screens whole.
        for (const FriendRequestRow &row : rows)
            QCOMPARE(FriendRequestRow::fromParam(row.toParam()), row);
        QVERIFY(FriendRequestRow::fromRequests({}).isEmpty());

        Member found;
        found.mid = 9;
        found.realname = "王芳";
        found.mobile = "13900000002";
        // A search result is not a request yet: it has no fid and state 0, and it is the one kind
        // of row here whose mobile is checked.
        const FriendRequestRow searched = FriendRequestRow::found(found);
        // The values are mid, fid, type, state, name, msg and mobile. Comparing whole rows also
        // catches a field filled by mistake.
        QCOMPARE(searched, (FriendRequestRow{9, 0, FriendRequestRow::Found, 0, "王芳",
                                             "添加对方为好友", "13900000002"}));
        QCOMPARE(FriendRequestRow::fromParam(searched.toParam()), searched);
    }

    // The type and state come as the plain numbers found in a row's JSON. The type decides between
    // the kinds of row, and the state matters for received requests.
    void whatARowOffers_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("stateText");
        using R = NewFriendViewAdapter::Right;
        QTest::newRow("sent, waiting") << 1 << 0 << int(R::State) << "等待验证";
        QTest::newRow("sent, accepted") << 1 << 1 << int(R::State) << "通过";
        // Accept is offered just for a received request that still waits. Once accepted or
        // refused, the same row shows its state instead.
        QTest::newRow("received, waiting") << 2 << 0 << int(R::Accept) << "等待验证";
        QTest::newRow("received, accepted") << 2 << 1 << int(R::State) << "通过";
        QTest::newRow("received, refused") << 2 << 2 << int(R::State) << "拒绝";
        // State 0 has a text even here, because stateText looks at the state alone. The row offers
        // Add, so rightOf is what decides which of the two is shown.
        QTest::newRow("search result") << 3 << 0 << int(R::Add) << "等待验证";
    }
    void whatARowOffers() {
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(int, right);
        QFETCH(QString, stateText);
        QCOMPARE(int(NewFriendViewAdapter::rightOf(QJsonObject{{"type", type}, {"state", state}})),
                 right);
        QCOMPARE(NewFriendViewAdapter::stateText(state), stateText);
    }

    void contactPage_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("nameLine");
        QTest::addColumn<bool>("canMessage");
        QTest::addColumn<bool>("canDelete");
        // Of the two contact types, "free" can be deleted; the class contacts below cannot, as
        // canDelete is false for each of them.
        QTest::newRow("friend") << QJsonObject{{"type", "free"},
                                               {"realname", "陈静"},
                                               {"username", "parent2"},
                                               {"mobile", "13800000002"},
                                               {"mid", 4}}
                                << "陈静" << true << true;
        // A teacher and a pupil both have the type "class". This record has a mobile and the
        // pupils' records have none, and the name stands without the parent suffix.
        QTest::newRow("teacher of the class") << QJsonObject{{"type", "class"},
                                                             {"realname", "李静"},
                                                             {"username", "teacher1"},
                                                             {"mobile", "13900000001"}}
                                              << "李静" << true << false;
        // The username belongs to a parent, so the line reads as the pupil's parent and a message
        // can be sent.
        QTest::newRow("pupil, a parent has an account")
            << QJsonObject{{"type", "class"}, {"realname", "刘思雨"}, {"username", "parent3"}}
            << "刘思雨的家长" << true << false;
        // An empty username means that there is no account to write to, so canMessage is false
        // while the name line stays the same.
        QTest::newRow("pupil, no parent has an account")
            << QJsonObject{{"type", "class"}, {"realname", "安若曦"}, {"username", ""}}
            << "安若曦的家长" << false << false;
    }
    void contactPage() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, nameLine);
        QFETCH(bool, canMessage);
        QFETCH(bool, canDelete);
        const FriendInfoParam contact{record};
        QCOMPARE(FriendInfoActivity::nameLine(contact), nameLine);
        QCOMPARE(FriendInfoActivity::canMessage(contact), canMessage);
        QCOMPARE(FriendInfoActivity::canDelete(contact), canDelete);
    }

    // Each chosen contact adds to one of two lists. Those with a positive mid give their fid;
    // those with mid 0 give their three mobile numbers instead.
    void chooserBuildsTheMemberTexts() {
        const QList<QJsonObject> chosen{
            QJsonObject{{"mid", 5}, {"realname", "陈静"}, {"username", "parent2"}},
            QJsonObject{{"mid", 0},
                        {"realname", "刘思雨"},
                        {"username", "parent3"},
                        {"mobile1", "A"},
                        {"mobile2", "B"},
                        {"mobile3", "C"}},
            QJsonObject{{"mid", "9"}, {"realname", "王芳"}, {"username", "teacher2"}},
        };
        const SelectFriendActivity::GroupAddition add = SelectFriendActivity::groupAddition(chosen);
        // The pupil with mid 0 is left out, and the text "9" is read as a number, which gives 5
        // and 9.
        QCOMPARE(add.fids, QList<int>({5, 9}));
        QStringList fids;
        for (int fid : add.fids)
            fids << QString::number(fid);
        // commaList puts a comma after each entry, the last one included, so two ids give "5,9,".
        // Joining with commas in between would drop the last one.
        QCOMPARE(SocialApi::commaList(fids), QString("5,9,"));
        QCOMPARE(SocialApi::commaList(add.mobiles), QString("A,B,C,"));
        // A class contact with only a first number: that number and three commas.
        const auto one = SelectFriendActivity::groupAddition(
            {QJsonObject{{"mid", 0}, {"mobile1", "A"}, {"mobile2", ""}}});
        // mobile2 is empty and mobile3 is absent, yet both keep their place: the entries are A and
        // two empty texts, and each ends in a comma.
        QCOMPARE(SocialApi::commaList(one.mobiles), QString("A,,,"));
        // Nothing chosen: two empty texts.
        const auto none = SelectFriendActivity::groupAddition({});
        // With no entries there is no comma either, so an empty choice cannot be mistaken for one
        // empty entry.
        QCOMPARE(SocialApi::commaList(QStringList()), QString());
        QVERIFY(none.fids.isEmpty() && none.mobiles.isEmpty());

        // Receivers are addressed by username, so the contact with mid 0 is included here. Names
        // and usernames keep the order of choice, and entry i of one list belongs to entry i of
        // the other.
        const SelectFriendActivity::Receivers to = SelectFriendActivity::receivers(chosen);
        QCOMPARE(to.usernames, QStringList({"parent2", "parent3", "teacher2"}));
        QCOMPARE(to.names, QStringList({"陈静", "刘思雨", "王芳"}));
    }

    // Rows are four wide and the add entry counts as a cell, so n members fill n + 1 cells. With 8
    // members that is 9 cells: 4, 4 and 1.
    void memberGrid_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        // Even an empty group yields one row, so the last().last() below is valid for each data
        // row.
        QTest::newRow("none: the add entry alone") << 0 << QList<int>{1};
        QTest::newRow("3: the add entry fourth") << 3 << QList<int>{4};
        QTest::newRow("4: the add entry alone below") << 4 << QList<int>{4, 1};
        QTest::newRow("5") << 5 << QList<int>{4, 2};
        QTest::newRow("8") << 8 << QList<int>{4, 4, 1};
    }
    void memberGrid() {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        const QList<QJsonArray> grid = GroupDetailActivity::grid(members(count));
        QCOMPARE(rowSizes(grid), sizes);
        // The add entry is the very last cell and reads as mid 0, which no member from members()
        // has.
        QCOMPARE(grid.last().last().toObject().value("mid").toInt(), 0);
        int mid = 0;
        // Walks the cells row by row, skips the add entry and expects 1, 2, 3 and so on. The final
        // comparison with count shows that no member was lost at a row break.
        for (const QJsonArray &row : grid)
            for (const QJsonValue &entry : row)
                if (const int m = entry.toObject().value("mid").toInt(); m > 0)
                    QCOMPARE(m, ++mid); // list order
        QCOMPARE(mid, count);
    }

    // The lists arrive apart and are joined into one, with class groups ahead of free ones. Each
    // row is given a type, since the joined list no longer shows where it came from.
    void groupListClassGroupsFirst() {
        const GroupLists lists = GroupLists::fromJson(QJsonObject{
            {"class", QJsonArray{QJsonObject{{"id", 1}, {"title", "大一班家园群"}}}},
            {"free", QJsonArray{QJsonObject{{"id", 3}, {"title", "周末亲子活动群"}},
                                QJsonObject{{"id", "7"}, {"title", "爬山"}}}},
        });
        QJsonArray rows = GroupActivity::rows(lists);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toObject().value("type").toString(), QString("class"));
        // The id sent as the text "7" is the number 7 in the row, and the whole object is
        // compared, so no further keys may be added.
        QCOMPARE(rows.at(2).toObject(),
                 (QJsonObject{{"id", 7}, {"title", "爬山"}, {"type", "free"}}));
        QCOMPARE(GroupActivity::rows({}).size(), 0);
    }

    // A share is sent as text: three fields and the title, with bars between them. The title comes
    // last and is not escaped, so parse must split at the first three bars and take the rest
    // whole.
    void albumShareKeepsATitleWithBars() {
        const AlbumShare share{"http://h/p/a.png", 12, 1, "运动会|接力赛|决赛"};
        QCOMPARE(share.text(), QString("http://h/p/a.png|12|1|运动会|接力赛|决赛"));
        QCOMPARE(AlbumShare::parse(share.text()), share);
        // The closing bar leaves an empty title, which is still a complete share.
        QCOMPARE(AlbumShare::parse("c|3|2|"), (AlbumShare{"c", 3, 2, ""}));
        // Short or damaged shares read as what they hold.
        QCOMPARE(AlbumShare::parse("c|x"), (AlbumShare{"c", 0, 0, ""}));
        QCOMPARE(AlbumShare::parse(""), AlbumShare{});
        // Opening a share turns it into the browser's parameter. The third field, 1, becomes the
        // cid, which must also survive toParam and fromParam.
        const ClassPhotoBrowserParam open = ClassPhotoBrowserParam::fromShare(share);
        QCOMPARE(open.type, int(ClassPhotoBrowserParam::FromShare));
        QCOMPARE(open.title, share.title);
        QCOMPARE(ClassPhotoBrowserParam::fromParam(open.toParam()).cid, 1);
    }

    // checkTitle returns the text to show to the user, and an empty text means that the name is
    // accepted.
    void groupNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << ""
                               << "请填写群名称";
        // Spaces do not count as a name, so this gives the same message as an empty input.
        QTest::newRow("spaces only") << "   "
                                     << "请填写群名称";
        // The limit counts characters and not bytes: these 30 characters take 90 bytes in UTF-8
        // and are still accepted.
        QTest::newRow("30 characters") << QString(30, QChar(0x7FA4)) << "";
        QTest::newRow("31 characters") << QString(31, QChar(0x7FA4)) << "群名称不能超过30个字";
        // The text is 32 characters long, but the outer spaces are removed before counting, which
        // leaves exactly 30.
        QTest::newRow("30 with spaces around") << " " + QString(30, 'a') + " "
                                               << "";
    }
    void groupNames() {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        QCOMPARE(AddGroupActivity::checkTitle(name), problem);
    }
};

QTEST_GUILESS_MAIN(TestFriendRows)
#include "tst_friendrows.moc"
