#include "server/ChatStoreCheckpoint.h"
#include "server/SqliteStatement.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The writer's commits leave checkpoints to another thread; the WAL must still reach the
// database file, and must not grow without bound when those checkpoints fall behind.
class tst_ChatStoreCheckpoint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesReachTheDatabaseFile();
    void walStaysBoundedWithoutTheThread();
    void walStartsAgainWhileCommitsGoOn_data();
    void walStartsAgainWhileCommitsGoOn();
    void memoryDatabaseKeepsItsOwnCheckpoints();

private:
    // Commits one row of about three quarters of a page.
    void commitRow(int n);
    QString file() const { return m_dir->filePath(QStringLiteral("chat.sqlite")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
};

namespace {
const QString kConnection = QStringLiteral("checkpoint-test");
constexpr int kPageBytes = 4096;
} // namespace

void tst_ChatStoreCheckpoint::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    m_db.setDatabaseName(file());
    QVERIFY(m_db.open());
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_size = %1").arg(kPageBytes)));
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, body TEXT)")));
}

void tst_ChatStoreCheckpoint::cleanup() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
    m_dir.reset();
}

void tst_ChatStoreCheckpoint::commitRow(int n) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO t (n, body) VALUES (?, ?)"));
    q.addBindValue(n);
    q.addBindValue(QString(3000, QLatin1Char('a' + n % 26)));
    QVERIFY(q.exec());
}

void tst_ChatStoreCheckpoint::pagesReachTheDatabaseFile() {
    auto checkpoint = ChatStoreCheckpoint::attach(SqliteStatement::handleOf(m_db), 20, 1 << 20);
    QVERIFY(checkpoint);
    const qint64 before = QFileInfo(file()).size();
    for (int n = 0; n < 100; ++n)
        commitRow(n);
    // One row a page: the file takes about a hundred pages once they are copied.
    QTRY_VERIFY(QFileInfo(file()).size() >= before + 80 * kPageBytes);
    QTRY_VERIFY(checkpoint->checkpoints() > 0);
}

void tst_ChatStoreCheckpoint::walStaysBoundedWithoutTheThread() {
    // The thread is never asked: only the limit keeps the WAL from growing.
    constexpr int kLimit = 30;
    auto checkpoint = ChatStoreCheckpoint::attach(SqliteStatement::handleOf(m_db), 1 << 20, kLimit);
    QVERIFY(checkpoint);
    // A WAL frame is a page and its 24-byte header; a commit adds a few.
    const qint64 bound = 32 + qint64(kLimit + 8) * (kPageBytes + 24);
    for (int n = 0; n < 300; ++n) {
        commitRow(n);
        QVERIFY2(QFileInfo(file() + QStringLiteral("-wal")).size() <= bound,
                 qPrintable(QStringLiteral("after %1 commits").arg(n + 1)));
    }
    QCOMPARE(checkpoint->checkpoints(), 0);
}

void tst_ChatStoreCheckpoint::walStartsAgainWhileCommitsGoOn_data() {
    QTest::addColumn<bool>("restart");
    QTest::newRow("WAL large enough to start again") << true;
    QTest::newRow("WAL below the size to start again") << false;
}

void tst_ChatStoreCheckpoint::walStartsAgainWhileCommitsGoOn() {
    QFETCH(bool, restart);
    // The thread's checkpoint copies only what a reader no longer needs, as it copies only
    // what was committed before it began while the writer goes on: the writer copies the rest
    // itself, and its next commit starts the WAL again.
    constexpr int kPages = 20;
    auto checkpoint = ChatStoreCheckpoint::attach(SqliteStatement::handleOf(m_db), kPages, 1 << 20,
                                                  restart ? kPages : 1 << 20);
    QVERIFY(checkpoint);
    QVERIFY(!checkpoint->catchUp());
    int n = 0;
    for (; n < 3; ++n)
        commitRow(n);
    auto reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    reader.setDatabaseName(file());
    QVERIFY(reader.open());
    {
        QSqlQuery q(reader);
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next());
        // Until the thread is asked once: the commit that makes kPages frames.
        const auto frames = [this] {
            return (QFileInfo(file() + QStringLiteral("-wal")).size() - 32) / (kPageBytes + 24);
        };
        while (frames() < kPages)
            commitRow(n++);
        QTRY_COMPARE(checkpoint->checkpoints(), 1);
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    QCOMPARE(checkpoint->catchUp(), restart);
    QVERIFY(!checkpoint->catchUp());
    commitRow(n++);
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next());
    const int frames = q.value(1).toInt();
    QVERIFY2(restart ? frames < 5 : frames > kPages, qPrintable(QString::number(frames)));
}

void tst_ChatStoreCheckpoint::memoryDatabaseKeepsItsOwnCheckpoints() {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("memory"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QVERIFY(!ChatStoreCheckpoint::attach(SqliteStatement::handleOf(db)));
    QVERIFY(!ChatStoreCheckpoint::attach(nullptr));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("memory"));
}

QTEST_GUILESS_MAIN(tst_ChatStoreCheckpoint)
#include "tst_chatstorecheckpoint.moc"
