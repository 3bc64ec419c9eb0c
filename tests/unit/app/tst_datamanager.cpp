/*
 * Checks what DataManager keeps in memory and what it writes through ShareObjectManager. Chat
 * histories are held per conversation and saved under a key ending in the user's mobile, so the
 * tests write with one Profile, destroy it, and read with another on the same folder. The
 * remaining tests fill the class, student, friend, group and attendance data directly and look
 * records up by id or key. All of this state is static, so each test needs a live AppContext
 * around its calls.
 */
#include "MemorySecureStore.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two accounts on one profile folder. The mobile is the part of the storage key that keeps their
// histories apart.
const QString MobileA = QStringLiteral("13800000001");
const QString MobileB = QStringLiteral("13900000002");

// One run of the application on a profile folder, logged in as the user with that mobile.
struct Profile {
    // The member context is built before this body runs, so the secure store and the login act on
    // a live context. The in-memory store replaces the real one for the run.
    Profile(const QString &profile, const QString &mobile)
        : context(AppContext::Options{profile, {}}) {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
        login(mobile);
    }
    // Clears the previous user's data first, then logs in. The tests read the saved history
    // straight afterwards without calling loadChatData, so the new user's history has to be there
    // once this returns. Being static, it can also switch accounts within one run.
    static void login(const QString &mobile) {
        DataManager::init();
        Session::current().applyLogin(
            LoginUser::fromJson({{"user", "u" + mobile}, {"mobile", mobile}}));
    }
    AppContext context;
};

// Carries no guid; addChatMessageUser and addChatMessageGroup supply one and return it.
QJsonObject message(int n) {
    return QJsonObject{{"Type", 1}, {"Content", QString::number(n)}, {"SenderCode", "parent1"}};
}

QStringList contents(const QJsonArray &list) {
    QStringList out;
    for (const QJsonValue &m : list)
        out << m.toObject().value("Content").toString();
    return out;
}

// Reads past the DataManager to what was saved. The value is JSON kept as text, and text that does
// not parse comes back as an empty object.
QJsonObject stored(const QString &key) {
    return QJsonDocument::fromJson(ShareObjectManager::read(key).toString().toUtf8()).object();
}

} // namespace

class TestDataManager : public QObject {
    Q_OBJECT

private slots:
    // A conversation holds at most 20 messages, and adding to a full one drops the oldest.
    void twentyFirstMessageEvictsTheFirst() {
        QTemporaryDir dir;
        Profile session(dir.path(), MobileA);
        QSet<QString> guids;
        for (int n = 1; n <= 21; ++n) {
            QJsonObject m = message(n);
            m.insert("guid", "left by the sender"); // replaced by our own
            guids.insert(DataManager::addChatMessageUser("parent1", m));
        }
        // Every message came in with the same guid, so 21 different values in the set show that
        // each got a fresh one. Had the sender's been kept, the set would hold one.
        QCOMPARE(guids.size(), 21);
        QStringList expected;
        // Messages 2 to 21 are the 20 that remain, oldest first.
        for (int n = 2; n <= 21; ++n)
            expected << QString::number(n);
        QCOMPARE(contents(DataManager::getChatMessageUser("parent1")), expected);
        // No save is called for, so the saved copy has to follow each add, including the removal
        // of message 1.
        const QJsonArray saved = stored("ChatMessageUser" + MobileA).value("parent1").toArray();
        QCOMPARE(contents(saved), expected);
        // The guid in the saved message must be one that was returned to the caller, as
        // updateChatMsg finds messages by it.
        QVERIFY(guids.contains(saved.last().toObject().value("guid").toString()));
    }

    void historySurvivesARestartPerAccount() {
        QTemporaryDir dir;
        QString guid;
        {
            Profile session(dir.path(), MobileA);
            DataManager::addChatMessageUser("parent1", message(1));
            guid = DataManager::addChatMessageGroup(7, message(2));
            // Switches account while the context lives on. B must see none of A's messages, and
            // what B adds must go under B's key.
            Profile::login(MobileB);
            QVERIFY(DataManager::ChatMessageUser().isEmpty());
            DataManager::addChatMessageUser("teacher9", message(3));
        }
        Profile again(dir.path(), MobileA);
        QCOMPARE(contents(DataManager::getChatMessageUser("parent1")), QStringList{"1"});
        QVERIFY(DataManager::getChatMessageUser("teacher9").isEmpty());
        // The group id reaches the same conversation as a number or as text.
        QCOMPARE(DataManager::ChatMessageGroup().keys(), QStringList{"g7"});
        QCOMPARE(DataManager::getChatMessageGroup("7").first().toObject().value("guid").toString(),
                 guid);
        Profile::login(MobileB);
        QCOMPARE(contents(DataManager::getChatMessageUser("teacher9")), QStringList{"3"});
        QVERIFY(DataManager::getChatMessageGroup(7).isEmpty());
        QVERIFY(!DataManager::ChatMessageGroup().contains("g7")); // a lookup stores nothing
    }

    // Replaces the content of a message already filed, found by its guid, as when the final
    // address of a picture becomes known.
    void updateChatMsgIsSavedAtOnce() {
        QTemporaryDir dir;
        QString guid;
        {
            Profile session(dir.path(), MobileA);
            DataManager::addChatMessageGroup(7, message(1));
            guid = DataManager::addChatMessageGroup(7, message(2));
            DataManager::addChatMessageUser("parent1", message(3));
            // The group id 7 selects the group list, and the sender stays empty.
            DataManager::updateChatMsg(7, {}, guid, "http://host/upload/p.jpg");
            // Taken after the good update, so the comparison below shows that two updates without
            // a match leave the saved text as it was, byte for byte.
            const QByteArray before =
                ShareObjectManager::read("ChatMessageGroup" + MobileA).toString().toUtf8();
            DataManager::updateChatMsg(7, {}, "no-such-guid", "x");
            // Group 0 selects parent1's one-to-one list. The guid exists, but in group 7, so the
            // search must not go beyond the list asked for.
            DataManager::updateChatMsg(0, "parent1", guid, "x"); // the guid is in another list
            QCOMPARE(ShareObjectManager::read("ChatMessageGroup" + MobileA).toString().toUtf8(),
                     before);
            QCOMPARE(contents(DataManager::getChatMessageUser("parent1")), QStringList{"3"});
        }
        Profile again(dir.path(), MobileA);
        QCOMPARE(contents(DataManager::getChatMessageGroup(7)),
                 (QStringList{"1", "http://host/upload/p.jpg"}));
    }

    void damagedHistoryStartsEmpty() {
        QTemporaryDir dir;
        {
            // This context is there just to plant the text and is gone before the profile opens.
            // The JSON breaks off inside an array, as a half-written value would.
            AppContext context(AppContext::Options{dir.path(), {}});
            ShareObjectManager::update("ChatMessageUser" + MobileA, QString("{\"parent1\":[{"));
        }
        Profile session(dir.path(), MobileA);
        QVERIFY(DataManager::ChatMessageUser().isEmpty());
        // Adding after the failed load must replace the damaged text with valid JSON that holds
        // the new message.
        DataManager::addChatMessageUser("parent1", message(1));
        QCOMPARE(contents(stored("ChatMessageUser" + MobileA).value("parent1").toArray()),
                 QStringList{"1"});
    }

    void nobodyLoggedInLoadsNothing() {
        QTemporaryDir dir;
        AppContext context(AppContext::Options{dir.path(), {}});
        // An empty user has no mobile to build a key from, so loading has to leave the history
        // empty.
        Session::current().setLoginUser(LoginUser());
        DataManager::init();
        DataManager::loadChatData();
        QVERIFY(DataManager::ChatMessageUser().isEmpty());
    }

    void lookupsCompareIdsByValue_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("name"); // empty: none
        QTest::newRow("number to number") << QJsonValue(12) << "a";
        QTest::newRow("text to number") << QJsonValue("12") << "a";
        QTest::newRow("number to text") << QJsonValue(34) << "b";
        QTest::newRow("text to text") << QJsonValue("34") << "b";
        QTest::newRow("no such id") << QJsonValue(99) << "";
        // The third record below has no id. A null id must not match it, or a missing value on
        // both sides would count as equal.
        QTest::newRow("null id") << QJsonValue() << "";
    }
    void lookupsCompareIdsByValue() {
        QFETCH(QJsonValue, id);
        QFETCH(QString, name);
        AppContext context;
        // Asked before the list is set: a lookup without a list gives an empty optional.
        QVERIFY(!DataManager::getStudentById(id)); // no list yet
        // One id is a number and one is text, so with the data rows each pairing of the two forms
        // is tried.
        const QJsonArray list{QJsonObject{{"id", 12}, {"realname", "a"}},
                              QJsonObject{{"id", "34"}, {"realname", "b"}},
                              QJsonObject{{"realname", "no id"}}};
        DataManager::studentData() = list;
        DataManager::friendData() = list;
        // Students and friends share the list and the expectations, so both lookups must follow
        // the same rules.
        for (const auto &found :
             {DataManager::getStudentById(id), DataManager::getfriendDataData(id)}) {
            QCOMPARE(found.has_value(), !name.isEmpty());
            if (found)
                QCOMPARE(found->value("realname").toString(), name);
        }
    }

    void classAndAttendanceLookupsAndInit() {
        AppContext context;
        DataManager::classData() =
            QJsonArray{QJsonObject{{"sid", 1}, {"cid", "5"}, {"title", "大一班"}}};
        DataManager::attendanceData() = QJsonArray{QJsonObject{{"key", "2015-12-12"}, {"rows", 2}}};
        DataManager::groupData().insert("3", QJsonArray{QJsonObject{{"mid", 8}}});
        // The class is found by cid and not by sid, and the number 5 matches the stored text "5".
        QCOMPARE(DataManager::getClassObj(5)->value("title").toString(), QStringLiteral("大一班"));
        QVERIFY(!DataManager::getClassObj(6));
        QCOMPARE(DataManager::getAttendanceData("2015-12-12")->value("rows").toInt(), 2);
        QVERIFY(!DataManager::getAttendanceData("2015-12-13"));

        // After init the class and group data are empty containers, while attendance, students and
        // friends are unset. Unset means not loaded yet, which differs from a loaded list with no
        // entries.
        DataManager::init();
        QVERIFY(DataManager::classData().isEmpty());
        QVERIFY(!DataManager::attendanceData() && !DataManager::studentData() &&
                !DataManager::friendData());
        QVERIFY(DataManager::groupData().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataManager)
#include "tst_datamanager.moc"
