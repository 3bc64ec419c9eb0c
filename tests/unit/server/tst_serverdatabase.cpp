/*
 * Checks how the server reads its database address, what it says when the database cannot be used,
 * and what it does with a schema newer or older than its own. The start-up tests run a whole
 * server on a temporary folder or address and look at the result of start(), the error text, the
 * log or the tables afterwards. The older folder is first built by hand through plain SQL, then
 * opened by the server. The last test needs no database: it turns a list of copies into payloads
 * and reads them back.
 */
#include "DebugLogCapture.h"
#include "ServerFixture.h"
#include "TestDatabase.h"

#include "server/ChatNodeBridge.h"
#include "server/ChatServer.h"
#include "server/Database.h"
#include "server/DatabaseAddress.h"
#include "server/Schema.h"
#include "server/ServerOptions.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The server's two database engines: the PostgreSQL address and its password, the schema's
// version, a data folder of an earlier server, and the announcements between nodes.
class tst_ServerDatabase : public QObject {
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void passwordNeverShown();
    void newerSchemaIsRefused();
    void folderOfAnEarlierServerIsMigrated();
    void announcementsCarryEveryCopy();
};

void tst_ServerDatabase::addresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // In the rows that are not valid, this column and the ones after it are only fillers:
    // addresses() returns before it compares them.
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << "postgresql://kid@db.school:6432/platform" << true << "db.school"
                          << 6432 << "platform"
                          << "postgresql://kid@db.school:6432/platform";
    // The shown form is normalised: the scheme becomes postgresql and the port is written out even
    // where the address left it to the default.
    QTest::newRow("default port") << "postgres://kid@10.0.0.5/platform" << true << "10.0.0.5"
                                  << 5432 << "platform"
                                  << "postgresql://kid@10.0.0.5:5432/platform";
    QTest::newRow("password left out when shown")
        << "postgresql://kid:top%20secret@db:5432/platform" << true << "db" << 5432 << "platform"
        << "postgresql://kid@db:5432/platform";
    // The host comes from the query when the address has none before the path, and the shown form
    // keeps it there.
    QTest::newRow("socket folder") << "postgresql://kid@/platform?host=/run/postgresql" << true
                                   << "/run/postgresql" << 5432 << "platform"
                                   << "postgresql://kid@:5432/platform?host=/run/postgresql";
    QTest::newRow("no database") << "postgresql://kid@db:5432/" << false << "" << 0 << ""
                                 << "";
    QTest::newRow("other scheme") << "mysql://kid@db/platform" << false << "" << 0 << ""
                                  << "";
    QTest::newRow("not an address") << "kidlark.sqlite" << false << "" << 0 << ""
                                    << "";
}

void tst_ServerDatabase::addresses() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString error;
    const std::optional<DatabaseAddress> a = DatabaseAddress::parse(text, &error);
    QCOMPARE(a.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains("secret"));
        return;
    }
    // QTEST compares with the current row's column of that name, so these columns need no QFETCH.
    QTEST(a->host, "host");
    QTEST(a->port, "port");
    QTEST(a->database, "database");
    QTEST(a->shown(), "shown");
    // Each valid row has the same user, which is why there is no column for it.
    QCOMPARE(a->user, QStringLiteral("kid"));
}

void tst_ServerDatabase::passwordNeverShown() {
    // From the address and from the setting file, on a port where nothing listens (and on the
    // test cluster, which takes any password, when there is one): neither the messages nor
    // the log carry it.
    const QString password = QStringLiteral("pw-4711-geheim");
    QTemporaryDir dir;
    const QString settings = dir.filePath("server.ini");
    {
        // QSettings writes its file at the latest when it is destroyed, so this block must end
        // before the options are parsed from that file.
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue("database", "postgresql://kid@127.0.0.1:1/platform");
        ini.setValue("database_password", password);
    }
    ServerOptions fromFile;
    QString error;
    QVERIFY(
        fromFile.parse({"kidlark-server", "--data", dir.path(), "--settings", settings}, &error));
    QCOMPARE(fromFile.databasePassword, password);
    // The second run carries the password only inside the address, with the separate setting
    // emptied, so that each way in is tried by itself.
    ServerOptions inAddress = fromFile;
    inAddress.databasePassword.clear();
    inAddress.database = QStringLiteral("postgresql://kid:%1@127.0.0.1:1/platform").arg(password);
    // The flag tells whether start() is expected to succeed.
    QList<QPair<ServerOptions, bool>> runs{{fromFile, false}, {inAddress, false}};
    TestDatabase cluster;
    if (!cluster.address().isEmpty()) {
        // Without a test cluster the address is empty and only the two failing runs remain. With
        // one, the password is put into its address, so that a start that succeeds is checked as
        // well.
        QUrl url(cluster.address());
        url.setPassword(password);
        ServerOptions live = fromFile;
        live.database = url.toString();
        runs.append({live, true});
    }
    // The pair is bound by value, so changing the ports below leaves the list as it was.
    for (auto [options, reachable] : runs) {
        options.httpPort = options.chatPort = 0;
        // The capture is made before the server, so that it is already there for whatever start()
        // logs.
        DebugLogCapture log("kidlark.server");
        PlatformServer server;
        QCOMPARE(server.start(options), reachable);
        // The address itself must still be in the message: the password has to be left out of it,
        // not the whole address.
        if (!reachable)
            QVERIFY2(server.errorString().contains("postgresql://kid@127.0.0.1:1/platform"),
                     qPrintable(server.errorString()));
        QVERIFY2(!server.errorString().contains(password), qPrintable(server.errorString()));
        QVERIFY2(!log.contains(password), qPrintable(log.all()));
    }
}

void tst_ServerDatabase::newerSchemaIsRefused() {
    ServerFixture f;
    QVERIFY(f.start());
    // One above the version that this same server has just written is enough to count as newer.
    f.server().database()->execute("UPDATE schema_version SET version = version + 1");
    QVERIFY(!f.restart());
    QVERIFY2(f.server().errorString().contains("newer server"),
             qPrintable(f.server().errorString()));
}

void tst_ServerDatabase::folderOfAnEarlierServerIsMigrated() {
    // Tables as a server before the version table left them: codes without their use and tries,
    // and a message kept in the old one-table form.
    QTemporaryDir dir;
    {
        // The connection and its query live in this block because Qt wants no user of a connection
        // left when removeDatabase() is called after it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier");
        db.setDatabaseName(dir.filePath("kidlark.sqlite"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE sms_codes (id INTEGER PRIMARY KEY, phone TEXT NOT NULL,"
                       " digest TEXT NOT NULL, dateline INTEGER NOT NULL)"));
        // A row is already there, so the columns for use and tries have to be added to a table
        // that holds data.
        QVERIFY(q.exec("INSERT INTO sms_codes (phone, digest, dateline) VALUES ('138', 'd', 1)"));
        QVERIFY(q.exec("CREATE TABLE chat_offline (id INTEGER PRIMARY KEY, account TEXT, type"
                       " INTEGER, content TEXT, sender_code TEXT, sender_name TEXT, send_time"
                       " INTEGER, group_id INTEGER, group_name TEXT, group_type TEXT)"));
        QVERIFY(q.exec("INSERT INTO chat_offline (account, type, content, sender_code,"
                       " sender_name, send_time, group_id, group_name, group_type) VALUES"
                       " ('parent3', 1, '旧消息', 'teacher1', '李静', 5, 0, '', '')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("earlier");

    PlatformServer server;
    ServerOptions options;
    options.dataDir = dir.path();
    options.httpPort = options.chatPort = 0;
    QVERIFY2(server.start(options), qPrintable(server.errorString()));
    Database &db = *server.database();
    QCOMPARE(db.scalar("SELECT version FROM schema_version").toInt(), Schema::kVersion);
    QCOMPARE(db.scalar("SELECT used + tries FROM sms_codes WHERE phone = '138'").toInt(), 0);
    // The message from the old table must now be found by the store under the account it was kept
    // for.
    const QList<ChatMessage> kept = server.chatServer()->offlineStore().pending("parent3");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().content, QStringLiteral("旧消息"));

    // A folder of the first versioned server: no guid log yet.
    db.execute("DROP TABLE chat_sent_log");
    // The version goes back together with the table; left at the current one, the folder would
    // claim a schema that it no longer has.
    db.execute("UPDATE schema_version SET version = 1");
    server.stop();
    QVERIFY2(server.start(options), qPrintable(server.errorString()));
    // The database is asked for again from the server, since the reference above was taken before
    // stop().
    QCOMPARE(server.database()->scalar("SELECT version FROM schema_version").toInt(),
             Schema::kVersion);
    QCOMPARE(server.database()->scalar("SELECT COUNT(*) FROM chat_sent_log").toInt(), 0);
}

void tst_ServerDatabase::announcementsCarryEveryCopy() {
    // Accounts that could break a line or a field, and more copies than one NOTIFY takes.
    QList<ChatNodeBridge::Copy> copies{{"parent 1", 7}, {"a\nb", 8}, {"100%", 9}, {"家长", 10}};
    // Ids of 13 digits and names of at least 7 characters make 60,000 bytes or more, far beyond a
    // single payload. The ids also do not fit into 32 bits.
    for (int i = 0; i < 3000; ++i)
        copies.append({QStringLiteral("parent%1").arg(i), 1'000'000'000'000 + i});
    const QStringList payloads = ChatNodeBridge::payloads(4242, copies);
    QVERIFY(payloads.size() > 1);
    QList<ChatNodeBridge::Copy> back;
    for (const QString &p : payloads) {
        // The limit counts bytes, whereas QString::size() would count UTF-16 units and come out
        // too low for names outside ASCII.
        QVERIFY(p.toUtf8().size() <= ChatNodeBridge::kMaxPayload);
        qint64 node = 0;
        back += ChatNodeBridge::copiesIn(p, &node);
        // Each payload names the node by itself, so it can be read without the others.
        QCOMPARE(node, qint64(4242));
    }
    // Order counts here: the payloads joined in sequence must give the list exactly as it went in.
    QCOMPARE(back, copies);

    qint64 node = 0;
    // Bad entries are dropped one by one: "x" is no number, -3 is not a positive id, 5 has no
    // account and one line is empty. Only the entry with id 6 is left.
    QCOMPARE(ChatNodeBridge::copiesIn("4242\nx parent1\n-3 parent2\n5 \n\n6 ok", &node),
             (QList<ChatNodeBridge::Copy>{{"ok", 6}}));
    // Without a node number in the first line nothing is taken, although the entry after it is
    // well formed.
    QVERIFY(ChatNodeBridge::copiesIn("no node\n5 parent1", &node).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ServerDatabase)
#include "tst_serverdatabase.moc"
