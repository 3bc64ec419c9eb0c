/*
 * Starts real servers in-process and checks what outlives them. The first test changes data
 * through the HTTP actions, counts the rows of each table straight from the database, restarts,
 * and then compares both the counts and the changed values. The second test starts a server on a
 * port that is already taken and expects an orderly failure. The counts must be taken after the
 * last change and before the restart, or the comparison would measure the test's own writes.
 */
#include "ServerFixture.h"
#include "server/Database.h"
#include "server/DemoPictures.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

// What the server stores survives a restart on the same data folder, and the demo data is
// made once only.
class tst_ServerRestart : public QObject {
    Q_OBJECT

private slots:
    void dataSurvivesRestart();
    void startFailsCleanly();
};

// A table name cannot be bound as a query parameter, so it is joined to the SQL text as it stands;
// pass only fixed names from this file.
static int count(ServerFixture &f, const char *table) {
    return f.server().database()->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

void tst_ServerRestart::dataSurvivesRestart() {
    ServerFixture f;
    QVERIFY(f.start());
    // The first start reports the accounts it made. The same list is empty after the restart,
    // which shows that no second set was made.
    QVERIFY(!f.server().demoAccounts().isEmpty());
    QVERIFY(f.server().chatPort() != 0);
    // The platform's 33 actions, the reset of a forgotten password, logout and the picture
    // upload.
    QCOMPARE(f.server().actionCount(), 36);
    const char *tables[] = {"members",       "pupils",      "cards",           "clockins",
                            "notices",       "albums",      "album_images",    "recipes",
                            "lesson_tables", "chat_groups", "friend_requests", "leaves",
                            "absences",      "pictures"};

    // Changes of several kinds: a notice, an uploaded picture, a group, a password.
    QCOMPARE(f.postAs("teacher1", "addNoticeCon",
                      {{"cid", "1"}, {"title", "重启前"}, {"content", "内容"}})
                 .value("status")
                 .toInt(),
             1);
    const QUrl uploadUrl = f.signedUrl("/App/uploadImage", "teacher1");
    // Kept so that the bytes served after the restart can be compared one for one.
    const QByteArray picture = DemoPictures::png(42, 40, 30);
    const QString address = f.send("POST", uploadUrl, picture).json().value("data").toString();
    // Only the path is kept, so the later fetch does not depend on the host and port in the
    // address handed out now.
    const QString path = QUrl(address).path();
    QVERIFY(path.startsWith("/uploads/"));
    QCOMPARE(f.postAs("parent2", "addClubCon", {{"mid", "4"}, {"title", "留下的群"}})
                 .value("status")
                 .toInt(),
             1);
    // The digest of "abc" replaces that of "123456"; the login with "abc" further down succeeds
    // only if the change was stored.
    QCOMPARE(f.postAs("teacher2", "resetPass",
                      {{"mid", "2"},
                       {"opass", ServerFixture::md5("123456")},
                       {"npass", ServerFixture::md5("abc")}})
                 .value("status")
                 .toInt(),
             1);
    // Demo data made twice, or a lost row, would show as a different count in one of these tables.
    QMap<QString, int> before;
    for (const char *t : tables)
        before[t] = count(f, t);

    // Sessions are kept as well: the ones opened before serve after the restart.
    QVERIFY2(f.restart(), qPrintable(f.server().errorString()));
    f.actAs("teacher1");
    QVERIFY(f.server().demoAccounts().isEmpty());
    for (const char *t : tables)
        QCOMPARE(count(f, t), before[t]);
    // One row is asked for, so the newest notice has to come first. An empty answer yields an
    // empty title and fails the comparison.
    QCOMPARE(f.post("getNoticeList", {{"cid", "1"}, {"p", "1"}, {"rows", "1"}})
                 .value("data")
                 .toArray()
                 .first()
                 .toObject()
                 .value("title")
                 .toString(),
             QStringLiteral("重启前"));
    QCOMPARE(f.get(path).body, picture);
    QCOMPARE(f.login("teacher2", "abc").value("mid").toInt(), 2);
    // The group is looked up by its title, since other groups may be in the list and no order is
    // assumed.
    bool groupKept = false;
    for (const QJsonValue &g : f.postAs("parent2", "getClubList1", {{"mid", "4"}})
                                   .value("data")
                                   .toObject()
                                   .value("free")
                                   .toArray())
        groupKept |= g.toObject().value("title").toString() == QStringLiteral("留下的群");
    QVERIFY(groupKept);
    // Addresses the server hands out follow its address of the moment.
    const QString cover = f.post("getAlbumList", {{"cid", "1"}, {"p", "1"}, {"rows", "1"}})
                              .value("data")
                              .toArray()
                              .first()
                              .toObject()
                              .value("cover")
                              .toString();
    QVERIFY(cover.startsWith(f.baseUrl() + "/uploads/"));
}

void tst_ServerRestart::startFailsCleanly() {
    ServerFixture first;
    QVERIFY(first.start());
    PlatformServer second;
    ServerOptions options = first.options();
    // The port is read from the running server, so that the second one is sure to collide with it.
    options.httpPort = first.server().httpPort(); // taken
    QVERIFY(!second.start(options));
    QVERIFY(second.errorString().contains("cannot listen"));
    QVERIFY(!second.isRunning());
    // A failed start must not leave the wanted port behind: it reads 0, as nothing listens.
    QCOMPARE(second.httpPort(), quint16(0));
    // The first server is untouched.
    QCOMPARE(first.login("teacher1").value("rid").toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_ServerRestart)
#include "tst_serverrestart.moc"
