/*
 * Feeds decoded server objects to ChatCommand::processServerCMD and checks where their records end
 * up. A record goes from the QVariantMap into the DataManager history of its sender or of its
 * group, and ChatEvents then signals a redraw and hands the record to the open chat. The first
 * test covers which objects are accepted and how they are routed; the second covers dropping
 * repeated MsgId values, also after a restart. Both work through process-wide singletons, so each
 * builds an AppContext on a temporary folder and sets a login user before it sends anything.
 */
#include "DebugLogCapture.h"
#include "net/ChatCommand.h"
#include "net/ChatEvents.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Works on its own copy, so one base record can be given several ids. A record that skips this
// helper has no MsgId key at all, which is the case that repeat detection must let through.
QVariantMap withId(QVariantMap record, const QVariant &id) {
    record.insert("MsgId", id);
    return record;
}

// The group is a QVariant because the tests send it as a number and as text. SenderName and Extra
// hold fixed words that the log check looks for later, and Extra also stands for a field that must
// survive storage.
QVariantMap record(const QVariant &group, const QString &sender, const QString &content) {
    return {{"Type", 1},
            {"Content", content},
            {"SenderCode", sender},
            {"SenderName", "A妈妈"},
            {"SendTime", 1449849600},
            {"Group", group},
            {"GroupName", ""},
            {"GroupType", ""},
            {"Extra", "kept"}};
}

} // namespace

class TestChatCommand : public QObject {
    Q_OBJECT

private slots:
    void serverObjectsAreFiled_data() {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<int>("fromA");   // records in A's one-to-one history
        QTest::addColumn<int>("inGroup"); // records in group 7's history
        QTest::addColumn<int>("redraws");
        QTest::addColumn<int>("shown"); // records handed to the open chat

        // Two records belong to group 7 and one has group 0, so one body splits into 2 group
        // records and 1 from A. The list causes a single redraw for the whole batch, but three
        // records handed to the open chat.
        const QVariantList three{record(7, "B", "1"), record(7, "C", "2"), record(0, "A", "3")};
        QTest::newRow("list of kept messages")
            << QVariant(QVariantMap{{"ActionCode", 1}, {"Body", three}}) << 1 << 2 << 1 << 3;
        QTest::newRow("one-to-one message")
            << QVariant(
                   QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record(0, "A", "hi")}})
            << 1 << 0 << 1 << 1;
        // The group is the text "7" here, yet the lookup below asks for the number 7, so both
        // forms must reach the same conversation.
        QTest::newRow("group message, id as text")
            << QVariant(QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                                    {"Body", record("7", "A", "hi")}})
            << 0 << 1 << 1 << 1;
        // A group of -1 is filed under the sender just as 0 is: a group has to be positive to
        // count as one.
        QTest::newRow("negative group is one-to-one")
            << QVariant(
                   QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record(-1, "A", "hi")}})
            << 1 << 0 << 1 << 1;
        // The body is a list, which suits the action code and not the command. Filing its one
        // record shows that ActionCode was looked at first.
        QTest::newRow("action code wins over the command name")
            << QVariant(QVariantMap{{"ActionCode", 1},
                                    {"CommandName", "COMMAND_MESSAGE"},
                                    {"Body", QVariantList{record(0, "A", "x")}}})
            << 1 << 0 << 1 << 1;
        QTest::newRow("unknown action code")
            << QVariant(QVariantMap{{"ActionCode", 2}, {"Body", three}}) << 0 << 0 << 0 << 0;
        QTest::newRow("unknown command")
            << QVariant(QVariantMap{{"CommandName", "COMMAND_OTHER"}, {"Body", record(0, "A", "")}})
            << 0 << 0 << 0 << 0;
        // The body is text instead of a map, so there is nothing to file and no signal may be
        // sent.
        QTest::newRow("message without a record")
            << QVariant(QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", "text"}}) << 0 << 0
            << 0 << 0;
        QTest::newRow("not an object") << QVariant(5) << 0 << 0 << 0 << 0;
    }
    void serverObjectsAreFiled() {
        QFETCH(QVariant, object);
        QFETCH(int, fromA);
        QFETCH(int, inGroup);
        QFETCH(int, redraws);
        QFETCH(int, shown);
        QTemporaryDir dir;
        // The context has to exist before the login user is set and has to outlive every
        // DataManager call in this test, so it is a local of the whole function.
        AppContext context(AppContext::Options{dir.path(), {}});
        Session::current().setLoginUser(
            LoginUser::fromJson({{"user", "teacher1"}, {"mobile", "13900000001"}}));
        // Both spies are connected before the command runs, since a QSignalSpy records nothing
        // that was emitted earlier.
        QSignalSpy history(&ChatEvents::instance(), &ChatEvents::historyChanged);
        QSignalSpy received(&ChatEvents::instance(), &ChatEvents::messageReceived);

        DebugLogCapture log;
        // The log check below applies to each data row, so the [SOCKET] line is expected for
        // ignored objects and for the bare number 5 as well.
        ChatCommand().processServerCMD(object);
        // What came is written, not what it says.
        QVERIFY(log.contains(QStringLiteral("[SOCKET]:")));
        // Both words are field values of the records built above. Finding either in the log would
        // mean that message contents had been written out.
        for (const QString &privateText : {QStringLiteral("A妈妈"), QStringLiteral("kept")})
            QVERIFY2(!log.contains(privateText), qPrintable(log.all()));

        const QJsonArray a = DataManager::getChatMessageUser(QStringLiteral("A"));
        QCOMPARE(a.size(), fromA);
        QCOMPARE(DataManager::getChatMessageGroup(7).size(), inGroup);
        QCOMPARE(history.size(), redraws);
        QCOMPARE(received.size(), shown);
        // Stored with every field the server sent, and the guid the store gave it.
        for (const QJsonValue &r : a) {
            QCOMPARE(r[QStringLiteral("Extra")].toString(), QStringLiteral("kept"));
            QVERIFY(!r[QStringLiteral("guid")].toString().isEmpty());
        }
        // What the open chat is handed is what was filed, guid and all.
        QJsonArray filed = a;
        // Received records may come from either history, so the two are joined before the
        // comparison. In the list row that makes 1 + 2 = 3 filed records for 3 signals.
        for (const QJsonValue &r : DataManager::getChatMessageGroup(7))
            filed.append(r);
        for (const QList<QVariant> &args : std::as_const(received))
            QVERIFY(filed.contains(QJsonValue(args[0].toJsonObject())));
    }

    void filesEachMsgIdOnceAcrossRestarts() {
        QTemporaryDir dir;
        const LoginUser user = LoginUser::fromJson({{"user", "teacher1"}, {"mobile", "139"}});
        // Stands for one start of the application on the same folder: context, then user, then
        // history. The caller owns the returned context, and letting it go out of scope ends that
        // run.
        const auto start = [&] {
            auto context = std::make_unique<AppContext>(AppContext::Options{dir.path(), {}});
            Session::current().setLoginUser(user);
            DataManager::loadChatData();
            return context;
        };
        const auto fromA = [] { return DataManager::getChatMessageUser("A").size(); };
        {
            auto context = start();
            QSignalSpy history(&ChatEvents::instance(), &ChatEvents::historyChanged);
            QSignalSpy received(&ChatEvents::instance(), &ChatEvents::messageReceived);
            // Id 5 occurs twice within one list, so repeats must be caught inside a batch too:
            // three records in, two filed and two shown.
            const QVariantList list{withId(record(0, "A", "1"), 5), withId(record(0, "A", "2"), 6),
                                    withId(record(0, "A", "1"), 5)};
            ChatCommand().processServerCMD(QVariantMap{{"ActionCode", 1}, {"Body", list}});
            QCOMPARE(fromA(), 2);
            QCOMPARE(received.size(), 2);
            // Sent again alone, as after a lost acknowledgement: dropped, nothing redrawn. Ids
            // beyond the AMF3 integers come as doubles.
            ChatCommand().processServerCMD(QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                                                       {"Body", withId(record(0, "A", "2"), 6.0)}});
            // This is 2^40 + 7 = 1099511627783, far above the largest AMF3 integer, 2^28 - 1. It
            // is still below 2^53, so the double holds it exactly and the id can be compared
            // without loss.
            const double big = double((qint64(1) << 40) + 7);
            // The first pass files the record and the second is a repeat, taking the history from
            // 2 to 3.
            for (int i = 0; i < 2; ++i)
                ChatCommand().processServerCMD(
                    QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                                {"Body", withId(record(0, "A", "3"), big)}});
            QCOMPARE(fromA(), 3);
            // One redraw comes from the list and one from the first record with the big id. The
            // two repeats add none.
            QCOMPARE(history.size(), 2);
            // Records without an id (a server of the first protocol) are all filed.
            for (int i = 0; i < 2; ++i)
                ChatCommand().processServerCMD(
                    QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record(0, "A", "x")}});
            QCOMPARE(fromA(), 5);
        }
        // The ids filed are remembered by the next run of the application.
        auto context = start();
        QCOMPARE(fromA(), 5);
        // Id 5 was filed in the previous run and is dropped; id 8 is new, so 5 records become 6. A
        // list holding a known id must still deliver its other records.
        ChatCommand().processServerCMD(
            QVariantMap{{"ActionCode", 1},
                        {"Body", QVariantList{withId(record(0, "A", "1"), 5),
                                              withId(record(0, "A", "4"), 8)}}});
        QCOMPARE(fromA(), 6);
        // Id 7 was not sent by itself. It must not be taken for filed because its neighbours are,
        // nor because the big id ends in + 7.
        QVERIFY(DataManager::isFiled(8) && DataManager::isFiled(5) && !DataManager::isFiled(7));
    }
};

QTEST_GUILESS_MAIN(TestChatCommand)
#include "tst_chatcommand.moc"
