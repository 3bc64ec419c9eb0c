#include "server/Database.h"
#include "server/DatabaseChatDirectory.h"
#include "server/SessionStore.h"

#include <QTemporaryDir>
#include <QTest>

// The chat server's directory keeps names and groups between messages; what it keeps must
// follow every change of the tables it came from, also one that is rolled back.
class tst_ChatDirectory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesFollowChanges();
    void groupsFollowTheirMembers();
    void statementsSurviveAFailure();

private:
    void addMember(qint64 id, const QString &account, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<DatabaseChatDirectory> m_directory;
};

void tst_ChatDirectory::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<Database>();
    QString error;
    QVERIFY2(m_db->open(m_dir->path(), &error), qPrintable(error));
    m_sessions = std::make_unique<SessionStore>(*m_db);
    m_directory = std::make_unique<DatabaseChatDirectory>(*m_db, *m_sessions);
}

void tst_ChatDirectory::cleanup() {
    m_directory.reset();
    m_sessions.reset();
    m_db.reset();
    m_dir.reset();
}

void tst_ChatDirectory::addMember(qint64 id, const QString &account, const QString &name) {
    m_db->insert(QStringLiteral("INSERT INTO members (id, username, password, realname, mobile,"
                                " rid, sid, cid) VALUES (?, ?, '', ?, ?, 2, 1, 0)"),
                 {id, account, name, QStringLiteral("1390000000%1").arg(id)});
}

void tst_ChatDirectory::namesFollowChanges() {
    addMember(1, QStringLiteral("lin"), QStringLiteral("林小雨"));
    QCOMPARE(m_directory->realName(QStringLiteral("lin")), QStringLiteral("林小雨"));
    QCOMPARE(m_directory->realName(QStringLiteral("nobody")), std::nullopt);

    m_db->execute(QStringLiteral("UPDATE members SET realname = ? WHERE username = ?"),
                  {QStringLiteral("林雨"), QStringLiteral("lin")});
    QCOMPARE(m_directory->realName(QStringLiteral("lin")), QStringLiteral("林雨"));

    // An account that did not exist is found once it does.
    addMember(2, QStringLiteral("nobody"), QStringLiteral("某人"));
    QCOMPARE(m_directory->realName(QStringLiteral("nobody")), QStringLiteral("某人"));

    // Read inside a transaction that is then rolled back: the name is gone with it.
    QVERIFY(m_db->transaction());
    m_db->execute(QStringLiteral("UPDATE members SET realname = ? WHERE username = ?"),
                  {QStringLiteral("临时"), QStringLiteral("lin")});
    QCOMPARE(m_directory->realName(QStringLiteral("lin")), QStringLiteral("临时"));
    m_db->rollback();
    QCOMPARE(m_directory->realName(QStringLiteral("lin")), QStringLiteral("林雨"));

    m_db->execute(QStringLiteral("DELETE FROM members WHERE username = ?"),
                  {QStringLiteral("lin")});
    QCOMPARE(m_directory->realName(QStringLiteral("lin")), std::nullopt);
}

void tst_ChatDirectory::groupsFollowTheirMembers() {
    addMember(1, QStringLiteral("lin"), QStringLiteral("林小雨"));
    addMember(2, QStringLiteral("wang"), QStringLiteral("王芳"));
    m_db->insert(QStringLiteral("INSERT INTO chat_groups (id, type, cid, title, owner, dateline)"
                                " VALUES (7, 'free', 0, '春游', 1, 0)"));
    m_db->insert(QStringLiteral("INSERT INTO group_members VALUES (7, 1, 1)"));
    const auto accounts = [this] {
        QStringList out;
        for (const ChatGroup::Member &m : m_directory->group(7)->members)
            out.append(m.account + QLatin1Char('=') + m.name);
        return out;
    };
    QCOMPARE(accounts(), QStringList{QStringLiteral("lin=林小雨")});

    m_db->insert(QStringLiteral("INSERT INTO group_members VALUES (7, 2, 2)"));
    QCOMPARE(accounts(), (QStringList{QStringLiteral("lin=林小雨"), QStringLiteral("wang=王芳")}));
    // A member's new name reaches the groups it is in.
    m_db->execute(QStringLiteral("UPDATE members SET realname = '王老师' WHERE id = 2"));
    QCOMPARE(accounts(),
             (QStringList{QStringLiteral("lin=林小雨"), QStringLiteral("wang=王老师")}));
    m_db->execute(QStringLiteral("UPDATE chat_groups SET title = '秋游' WHERE id = 7"));
    QCOMPARE(m_directory->group(7)->title, QStringLiteral("秋游"));
    m_db->execute(QStringLiteral("DELETE FROM group_members WHERE group_id = 7 AND mid = 1"));
    QCOMPARE(accounts(), QStringList{QStringLiteral("wang=王老师")});
    m_db->execute(QStringLiteral("DELETE FROM chat_groups WHERE id = 7"));
    QVERIFY(!m_directory->group(7));
}

void tst_ChatDirectory::statementsSurviveAFailure() {
    // A statement kept for its text fails on one call and works on the next.
    addMember(1, QStringLiteral("lin"), QStringLiteral("林小雨"));
    QVERIFY_THROWS_EXCEPTION(std::exception, addMember(1, QStringLiteral("lin"), QString()));
    addMember(2, QStringLiteral("wang"), QStringLiteral("王芳"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM members")).toInt(), 2);
    // Reading a statement's rows to the end lets the same text run again at once, with other
    // values.
    const QString byId = QStringLiteral("SELECT username FROM members WHERE id = ?");
    QCOMPARE(m_db->scalar(byId, {1}).toString(), QStringLiteral("lin"));
    QCOMPARE(m_db->scalar(byId, {2}).toString(), QStringLiteral("wang"));
    QCOMPARE(m_db->selectOne(byId, {3}), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_ChatDirectory)
#include "tst_chatdirectory.moc"
