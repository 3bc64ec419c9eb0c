/*
 * Pins down what the API calls send and how answers turn into records. On the request side calls
 * are built and their fields compared as text with literal values, without sending anything. On
 * the answer side JSON with wrong types, nulls and missing parts goes through ApiResult, ApiList
 * and the records' fromJson(), and the tests check which default each gap gets. The recurring rule
 * is that a bad value gives 0, an empty text or an empty list, while rows and entries keep their
 * positions.
 */
#include "net/api/AccountApi.h"
#include "net/api/AttendanceApi.h"
#include "net/api/ClassNewsApi.h"
#include "net/api/DailyApi.h"
#include "net/api/SocialApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Text that does not parse, or that holds no object at the top, gives an empty object here, so a
// slip in a test's JSON shows up as missing fields and not as a parse error.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// QJsonDocument expects an object or a list at the top, so 12 is parsed as [12] and taken out
// again.
QJsonValue value(const char *json) {
    // A lone value is read as the only element of a list.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// What a request carries on the wire: name=value, every value as its text, by name.
QStringList wire(const QVariantMap &fields) {
    QStringList out;
    // The map iterates in key order, so both overloads list the fields alike however a row was
    // written down. A number and its text also become equal: 7 and "7" both give mid=7.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out << it.key() + QLatin1Char('=') + it.value().toString();
    return out;
}

QStringList wire(const QMap<QString, QString> &fields) {
    QStringList out;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

} // namespace

class TestApiRecords : public QObject {
    Q_OBJECT

private slots:
    // Every action's name and fields exactly as the platform spells them.
    void actionsSendTheirFields_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("expected");
        // The action's name becomes the row's tag, so a failure report shows which call differs.
        const auto row = [](const ApiCallBase &call, const QMap<QString, QString> &expected) {
            QTest::newRow(qPrintable(call.action()))
                << call.action() << wire(call.fields()) << wire(expected);
        };
        row(AccountApi::resetPass(7, "o", "n"), {{"mid", "7"}, {"opass", "o"}, {"npass", "n"}});
        // The leading space of the code has to go out untrimmed.
        row(AccountApi::resetPassBySms("138", " 12", "n"),
            {{"mobile", "138"}, {"code", " 12"}, {"npass", "n"}});
        // parent1 and parent2 are not set here and go out with the form's own defaults, 父亲 and 母亲.
        // The unset mobile2 and mobile3 are sent as empty texts and not left out.
        PupilForm pupil;
        pupil.nid = "N1";
        pupil.realname = "小明";
        pupil.sex = 2;
        pupil.birth = 1286640000;
        pupil.regyear = 2015;
        pupil.cid = 3;
        pupil.mobile1 = "1";
        pupil.parent3 = "其他联系方式";
        pupil.userline = "李静";
        row(AccountApi::addSduteCon(pupil), {{"nid", "N1"},
                                             {"realname", "小明"},
                                             {"sex", "2"},
                                             {"birth", "1286640000"},
                                             {"regyear", "2015"},
                                             {"cid", "3"},
                                             {"parent1", "父亲"},
                                             {"mobile1", "1"},
                                             {"parent2", "母亲"},
                                             {"mobile2", ""},
                                             {"parent3", "其他联系方式"},
                                             {"mobile3", ""},
                                             {"userline", "李静"}});
        row(AccountApi::getMemberCon("138"), {{"mobile", "138"}});
        row(AttendanceApi::getDailyList(1, 2, 3, 10),
            {{"sid", "1"}, {"cid", "2"}, {"p", "3"}, {"rows", "10"}});
        row(AttendanceApi::getDailyCon(4), {{"id", "4"}});
        // Refused travels as the number 2.
        row(AttendanceApi::setDailyCon(4, AttendanceApi::Refused), {{"id", "4"}, {"state", "2"}});
        // One 0 is passed and two fields carry 0, so the call itself supplies one of state and
        // daisort.
        row(AttendanceApi::addDailyCon(9, 0, 1441209600, 1441296000, "张伟", "发烧"),
            {{"id", "9"},
             {"state", "0"},
             {"daisort", "0"},
             {"stime", "1441209600"},
             {"etime", "1441296000"},
             {"userline", "张伟"},
             {"mark", "发烧"}});
        row(ClassNewsApi::getNoticeList(2, 1, 10), {{"cid", "2"}, {"p", "1"}, {"rows", "10"}});
        row(ClassNewsApi::getNoticeCon(5), {{"id", "5"}});
        row(ClassNewsApi::getArticCon(6), {{"id", "6"}});
        // Without pictures the image field is the text of an empty JSON list, not an empty text.
        row(ClassNewsApi::addNoticeCon(2, "t", "c", {}, "李静"), {{"cid", "2"},
                                                                  {"title", "t"},
                                                                  {"content", "c"},
                                                                  {"image", "[]"},
                                                                  {"userline", "李静"}});
        row(ClassNewsApi::getAlbumList(2, 2, 10), {{"cid", "2"}, {"p", "2"}, {"rows", "10"}});
        row(ClassNewsApi::getAlbumCon(8, 2), {{"id", "8"}, {"cid", "2"}});
        row(ClassNewsApi::addAlbumCon(2, "t", "i", {"http://h/a.png"}, "李静"),
            {{"cid", "2"},
             {"title", "t"},
             {"intro", "i"},
             {"image", R"(["http%3A%2F%2Fh%2Fa.png"])"},
             {"userline", "李静"}});
        row(DailyApi::getMysub(7, 1449849600), {{"mid", "7"}, {"day", "1449849600"}});
        row(DailyApi::getRecipeList(1, 1, 10), {{"sid", "1"}, {"p", "1"}, {"rows", "10"}});
        row(DailyApi::getRecipeCon(3, 1449417600), {{"id", "3"}, {"stime", "1449417600"}});
        row(SocialApi::getClubList1(7), {{"mid", "7"}});
        row(SocialApi::addClubCon(7, "群"), {{"mid", "7"}, {"title", "群"}});
        row(SocialApi::exitClubCon(7, 3), {{"mid", "7"}, {"id", "3"}});
        // A comma follows every element, the last one included: {5, 9} becomes "5,9,". The two
        // empty mobiles keep their places, so six elements give the six commas of "A,B,C,D,,,".
        row(SocialApi::setClubCon(7, {5, 9}, 3, {"A", "B", "C", "D", "", ""}),
            {{"mid", "7"}, {"fid", "5,9,"}, {"id", "3"}, {"mobile", "A,B,C,D,,,"}});
        row(SocialApi::getIsfdCon(7), {{"mid", "7"}});
        row(SocialApi::addIsfdCon(7, 8, "你好"), {{"mid", "7"}, {"fid", "8"}, {"message", "你好"}});
        // The roles are swapped against the request above: there 7 is mid and 8 is fid, here 8
        // answers as mid and names 7 as fid. Accept travels as 1.
        row(SocialApi::setIsfdCon(8, 7, SocialApi::Accept),
            {{"mid", "8"}, {"fid", "7"}, {"state", "1"}});
        row(SocialApi::addFirendsCon(8, 7), {{"mid", "8"}, {"fid", "7"}});
        row(SocialApi::delFirendsCon(7, 8), {{"mid", "7"}, {"fid", "8"}});
    }
    void actionsSendTheirFields() {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, expected);
        // Comparing lists of name=value texts lets the failure message point at the first field
        // that differs, and a missing or extra field changes the size.
        QCOMPARE(sent, expected);
    }

    // Without elements there is no trailing comma either. QString's comparison treats a null text
    // and an empty one as equal, so this does not tell them apart.
    void setClubConWithNothingChosenSendsEmptyTexts() {
        const auto call = SocialApi::setClubCon(7, {}, 3, {});
        QCOMPARE(call.fields().value("fid").toString(), QString());
        QCOMPARE(call.fields().value("mobile").toString(), QString());
    }

    void imageFieldEncodesEachAddressAsAUriComponent() {
        // Holds the characters that matter: encodeURIComponent of JavaScript leaves ( ) ! ~ * ' as
        // they are and encodes : / ? = & and the space. 图 becomes its three UTF-8 bytes,
        // %E5%9B%BE.
        const QString odd = QStringLiteral("http://h/图.png?x=1&y=(2)!~*\'");
        const QString field = ClassNewsApi::imageField({QStringLiteral("http://h/a b.png"), odd});
        QCOMPARE(field,
                 QStringLiteral("[\"http%3A%2F%2Fh%2Fa%20b.png\","
                                "\"http%3A%2F%2Fh%2F%E5%9B%BE.png%3Fx%3D1%26y%3D(2)!~*\'\"]"));
        // Decoding each element gives the addresses back.
        const QJsonArray list = QJsonDocument::fromJson(field.toUtf8()).array();
        QCOMPARE(QUrl::fromPercentEncoding(list.at(1).toString().toUtf8()), odd);
    }

    void envelope_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("total");
        QTest::newRow("plain") << QByteArray(R"({"status":1,"msg":"好","rows":12})") << true << "好"
                               << 12;
        // Numbers may come as text and texts as numbers: "1" counts as ok, "12" as 12, and the
        // message 5 reads as "5".
        QTest::newRow("as text") << QByteArray(R"({"status":"1","msg":5,"rows":"12"})") << true
                                 << "5" << 12;
        QTest::newRow("refused") << QByteArray(R"({"status":0,"msg":"不行"})") << false << "不行"
                                 << 0;
        // Success has to be stated: without a status the answer is not ok, and the missing message
        // and count read as an empty text and 0. The nulls of the next row are treated the same
        // way.
        QTest::newRow("no status") << QByteArray(R"({"data":[]})") << false << "" << 0;
        QTest::newRow("nulls") << QByteArray(R"({"status":null,"msg":null,"rows":null})") << false
                               << "" << 0;
        // A count below zero, or one like 1e300 that no int can hold, reads as 0 and leaves the
        // status untouched.
        QTest::newRow("negative rows")
            << QByteArray(R"({"status":1,"rows":-4})") << true << "" << 0;
        QTest::newRow("huge rows") << QByteArray(R"({"status":1,"rows":1e300})") << true << "" << 0;
    }
    void envelope() {
        QFETCH(QByteArray, json);
        const ApiResult reply(QJsonDocument::fromJson(json).object());
        QTEST(reply.ok(), "ok");
        QTEST(reply.msg(), "msg");
        QTEST(reply.total(), "total");
    }

    // A page's total comes from rows and not from the number of rows delivered: 25 here, with
    // three on this page. Dropping the null row would shift the third record to index 1.
    void pagedListTakesTotalFromRowsAndSkipsNoRow() {
        const ApiResult reply(object(
            R"({"status":1,"rows":"25","data":[{"id":"3","title":7},null,{"dateline":"x"}]})"));
        const ApiList<Notice> list = ApiList<Notice>::pageOf(reply);
        QCOMPARE(list.total, 25);
        QCOMPARE(list.items.size(), 3);
        // json runs beside items and has an entry for the null row too.
        QCOMPARE(list.json.size(), 3);
        QCOMPARE(list.items[0].id, 3);
        QCOMPARE(list.items[0].title, QStringLiteral("7"));
        QCOMPARE(list.items[1].id, 0); // null row: an empty record keeps the positions
        // "x" is no number, so the field falls back to 0.
        QCOMPARE(list.items[2].dateline, qint64(0));
        // data that is no list: no rows, and the count of an unpaged list is 0.
        QCOMPARE(ApiList<Notice>::allOf(ApiResult(object(R"({"status":1,"data":{"id":1}})"))).total,
                 0);
    }

    void leaveRequestReadsNumbersAsTextAndMissingFields() {
        // The numbers come in three shapes, as text ("12"), as a number with a fraction part
        // (1449849600.0) and as null, and the fields end up with plain integers, null giving 0.
        const LeaveRequest r = LeaveRequest::fromJson(
            object(R"({"id":"12","realname":"刘思雨","dateline":1449849600.0,"daisort":"2",)"
                   R"("stime":"1449849600","etime":null,"mark":null})"));
        QCOMPARE(r.id, 12);
        QCOMPARE(r.realname, QStringLiteral("刘思雨"));
        QCOMPARE(r.dateline, qint64(1449849600));
        QCOMPARE(r.daisort, 2);
        QCOMPARE(r.stime, qint64(1449849600));
        QCOMPARE(r.etime, qint64(0));
        QCOMPARE(r.mark, QString());
        QCOMPARE(r.state, 0); // absent: pending
    }

    void recordsOfSeveralAreas() {
        // The number 13800000002 does not fit into 32 bits, and QString's default formatting of a
        // double would give 1.38e+10. The mobile has to come out with its digits in full.
        const Member m =
            Member::fromJson(object(R"({"mid":"4","realname":"陈静","mobile":13800000002})"));
        QCOMPARE(m.mid, 4);
        QCOMPARE(m.mobile, QStringLiteral("13800000002"));
        QCOMPARE(m.username, QString());

        // A null cover and a missing intro read the same, as empty texts.
        const Album a = Album::fromJson(object(R"({"id":2,"title":"秋游","cover":null})"));
        QCOMPARE(a.id, 2);
        QCOMPARE(a.cover, QString());
        QCOMPARE(a.intro, QString()); // an album without intro shows no description

        // A null element becomes an empty text, so three elements stay three. A lone text in place
        // of the list is not taken as one picture.
        QCOMPARE(AlbumContent::fromJson(object(R"({"image":["a",5,null]})")).images,
                 QStringList({"a", "5", ""}));
        QCOMPARE(AlbumContent::fromJson(object(R"({"image":"a"})")).images, QStringList());
        const QJsonObject page{{"url", "http://h/n/1?r=2"}};
        QCOMPARE(PageAddress::fromJson(page).url, QStringLiteral("http://h/n/1?r=2"));

        const Cookbook c =
            Cookbook::fromJson(object(R"({"id":"3","title":"食谱","stime":"1449417600"})"));
        QCOMPARE(c.id, 3);
        QCOMPARE(c.stime, qint64(1449417600));
        QCOMPARE(c.dateline, qint64(0));
    }

    // The shape of an entry decides its kind: a filled list is Text with title and description
    // from its first two elements, a filled text is Text with a title alone, and an object with
    // content is a Lesson. Null, the empty shapes and the number 12 are None.
    void lessonEntries_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("desc");
        const int none = LessonEntry::None, text = LessonEntry::Text, lesson = LessonEntry::Lesson;
        QTest::newRow("null") << QByteArray("null") << none << 0 << ""
                              << "";
        QTest::newRow("empty list") << QByteArray("[]") << none << 0 << ""
                                    << "";
        QTest::newRow("empty object") << QByteArray("{}") << none << 0 << ""
                                      << "";
        QTest::newRow("empty text") << QByteArray(R"("")") << none << 0 << ""
                                    << "";
        // Unlike a record's text fields, where 7 reads as "7", a bare 12 does not become a title.
        QTest::newRow("short number") << QByteArray("12") << none << 0 << ""
                                      << "";
        QTest::newRow("title and desc")
            << QByteArray(R"(["晨间活动","老师带领"])") << text << 0 << "晨间活动"
            << "老师带领";
        QTest::newRow("title only") << QByteArray(R"(["晨间活动"])") << text << 0 << "晨间活动"
                                    << "";
        // Only the list's length counts here: [""] has an element and is Text with an empty title,
        // while [] is None.
        QTest::newRow("empty title") << QByteArray(R"([""])") << text << 0 << ""
                                     << "";
        QTest::newRow("lone text") << QByteArray(R"("户外")") << text << 0 << "户外"
                                   << "";
        QTest::newRow("lesson") << QByteArray(R"({"id":"5","title":"数学"})") << lesson << 5
                                << "数学"
                                << "";
        // One filled field is enough for a lesson, in contrast to {}. The missing id reads as 0.
        QTest::newRow("lesson without id")
            << QByteArray(R"({"title":"数学"})") << lesson << 0 << "数学"
            << "";
    }
    void lessonEntries() {
        QFETCH(QByteArray, entry);
        // value() is needed instead of object(), because an entry can also be a list, a text, a
        // number or null.
        const LessonEntry e = LessonEntry::fromJson(value(entry.constData()));
        // The column was declared as int, and the compared types have to match, hence the cast of
        // the enum.
        QTEST(int(e.kind), "kind");
        QTEST(e.id, "id");
        QTEST(e.title, "title");
        QTEST(e.desc, "desc");
    }

    void lessonDayKeepsPositionsAndTakesOnlyLists() {
        // The empty text in the middle stays as a None entry, which keeps the lesson at index 2.
        // less and time are read independently: three entries stand beside two times, and the
        // number 9 becomes "9".
        const LessonDay day = LessonDay::fromJson(
            object(R"({"less":[["主题","说明"],"",{"id":3,"title":"数学"}],"time":["8:30",9]})"));
        QCOMPARE(day.less.size(), 3);
        QCOMPARE(day.less[1].kind, LessonEntry::None);
        QCOMPARE(day.less[2].id, 3);
        QCOMPARE(day.time, QStringList({"8:30", "9"}));
        // A map in place of the list is not converted, even with "0" as its key; the day is simply
        // empty.
        const LessonDay odd = LessonDay::fromJson(object(R"({"less":{"0":["主题"]},"time":null})"));
        QVERIFY(odd.less.isEmpty());
        QVERIFY(odd.time.isEmpty());
    }

    void cookbookDaysInTextOrderWithMealsFromListsOrMaps() {
        // The answer's order of days does not matter: keys are sorted as text, which for dates
        // written year-month-day is also the order in time. The 15th has a text where meals belong
        // and stays in the list as a day without meals.
        const CookbookDetail d = CookbookDetail::fromJson(
            object(R"({"main":{"2015-12-16":["粥",7],"2015-12-14":{"b":"面","a":"饭"},)"
                   R"("2015-12-15":"没有"}})"));
        QCOMPARE(d.days.size(), 3);
        QCOMPARE(d.days[0].key, QStringLiteral("2015-12-14"));
        QCOMPARE(d.days[0].meals, QStringList({"饭", "面"})); // a map's values in key order
        QCOMPARE(d.days[1].meals, QStringList());
        QCOMPARE(d.days[2].meals, QStringList({"粥", "7"}));
        // A list has no keys to name the days with, so it gives none, the same as a missing main.
        QVERIFY(CookbookDetail::fromJson(object(R"({"main":[["a"]]})")).days.isEmpty());
        QVERIFY(CookbookDetail::fromJson(object("{}")).days.isEmpty());
    }

    void absenceInfoAsListOrObject() {
        const AbsenceStat listed =
            AbsenceStat::fromJson(object(R"({"key":"2015-12-14","rows":"2","info":["a","b"]})"));
        QCOMPARE(listed.rows, 2);
        QCOMPARE(listed.info.size(), 2);
        // This record is read without the answer's text, so the object's values follow their
        // sorted keys: "0" gives a and "1" gives b, although the JSON names "1" first.
        const AbsenceStat keyed =
            AbsenceStat::fromJson(object(R"({"key":"1-安","rows":2,"info":{"1":"b","0":"a"}})"));
        QCOMPARE(keyed.info, QJsonArray({"a", "b"}));
        QVERIFY(AbsenceStat::fromJson(object(R"({"info":null})")).info.isEmpty());
    }

    // An info object's entries come in the order the answer lists them, which QJsonObject
    // (sorting its keys) has lost; keys the text does not give follow in sorted order.
    void absenceInfoKeepsTheAnswersOrder() {
        // The keys are chosen so that the possible orders differ: 7, 12, 3 as written, 12, 3, 7
        // sorted as text and 3, 7, 12 as numbers. The names found below therefore tell which order
        // was used.
        const QByteArray body =
            R"({"status":1,"data":[{"key":"2015-09-03","rows":2,"info":{"7":{"realname":"乙"},)"
            R"("12":{"realname":"甲"},"3":{"realname":"丙"}}},{"key":"x","info":["l","m"]}]})";
        const QJsonObject json = QJsonDocument::fromJson(body).object();
        // Reads both shapes used here: an object gives its realname, a plain element its own text.
        const auto names = [](const QJsonArray &info) {
            QStringList out;
            for (const QJsonValue &v : info)
                out << (v.isObject() ? v.toObject().value("realname").toString() : v.toString());
            return out;
        };
        // Both forms of the answer are needed: json supplies the values and body the order of
        // their keys.
        const ApiList<AbsenceStat> stats = AbsenceStat::listOf(ApiResult(json, body));
        QCOMPARE(stats.total, 2);
        QCOMPARE(names(stats.items[0].info), QStringList({"乙", "甲", "丙"}));
        QCOMPARE(names(stats.items[1].info), QStringList({"l", "m"}));
        // toJson() passes info on as a list. Written back as an object it would be sorted again
        // and lose the order just restored.
        QCOMPARE(stats.items[0].toJson().value("info").toArray(), stats.items[0].info);
        // Without the text (or with one that does not read) the sorted order is all there is.
        QCOMPARE(names(AbsenceStat::listOf(ApiResult(json)).items[0].info),
                 QStringList({"甲", "丙", "乙"}));
        // A cut-off text must not cost the values, which still come from the parsed json.
        QCOMPARE(names(AbsenceStat::listOf(ApiResult(json, "{\"data\":[")).items[0].info),
                 QStringList({"甲", "丙", "乙"}));
        // A key the order leaves out still shows.
        QCOMPARE(AbsenceStat::infoList(value(R"({"b":1,"a":2,"c":3})"), {"c", "x"}),
                 QJsonArray({3, 2, 1}));
    }

    void groupListsMarkTheirPart() {
        // The JSON carries no type: each group gets it from the list it was found in. The bare 7
        // in free is no object and still takes its place as an empty record with the type set.
        const GroupLists g = GroupLists::fromJson(object(
            R"({"class":[{"id":"1","title":"大一班家园群"}],"free":[{"id":3,"title":5},7]})"));
        QCOMPARE(g.classGroups.size(), 1);
        QCOMPARE(g.classGroups[0].id, 1);
        QCOMPARE(g.classGroups[0].type, QStringLiteral("class"));
        QCOMPARE(g.freeGroups.size(), 2);
        QCOMPARE(g.freeGroups[0].title, QStringLiteral("5"));
        QCOMPARE(g.freeGroups[1].type, QStringLiteral("free"));
        // The record is written with its cleaned values: the title that came as the number 5
        // leaves as the text "5", and the type is added.
        QCOMPARE(g.freeGroups[0].toJson(),
                 QJsonObject({{"id", 3}, {"title", "5"}, {"type", "free"}}));
        // Neither null nor an object is taken as a list of groups.
        const GroupLists none = GroupLists::fromJson(object(R"({"class":null,"free":{"a":1}})"));
        QVERIFY(none.classGroups.isEmpty());
        QVERIFY(none.freeGroups.isEmpty());
    }

    void friendRequestsBothWays() {
        // Member 2 stands on both sides: as mid in m_info, which becomes sent, and as fid in
        // f_info, which becomes received. The other person's name is therefore in f_real for a
        // sent request and in m_real for a received one.
        const FriendRequests r = FriendRequests::fromJson(
            object(R"({"m_info":[{"mid":"2","fid":"5","state":"1","f_real":"周敏"}],)"
                   R"("f_info":[{"mid":4,"fid":2,"state":null,"m_real":"刘洋","message":12}]})"));
        QCOMPARE(r.sent.size(), 1);
        QCOMPARE(r.sent[0].fid, 5);
        QCOMPARE(r.sent[0].state, 1);
        QCOMPARE(r.sent[0].fReal, QStringLiteral("周敏"));
        QCOMPARE(r.received.size(), 1);
        // The null state reads as 0, the same as a missing number.
        QCOMPARE(r.received[0].state, 0);
        QCOMPARE(r.received[0].mReal, QStringLiteral("刘洋"));
        QCOMPARE(r.received[0].message, QStringLiteral("12"));
        // f_info is missing altogether here, which gives an empty list as well.
        QVERIFY(FriendRequests::fromJson(object(R"({"m_info":null})")).received.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiRecords)
#include "tst_apirecords.moc"
