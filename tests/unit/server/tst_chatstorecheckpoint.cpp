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

void tst_ChatStoreCheckpoint::walStartsAgainWhileCommitsGoOn() {
    // Frames committed while the thread copies keep the WAL from starting again; once it is
    // large, every commit asks the thread, and a checkpoint that copies everything before the
    // next commit lets that commit start the WAL again.
    constexpr int kPages = 20;
    auto checkpoint =
        ChatStoreCheckpoint::attach(SqliteStatement::handleOf(m_db), kPages, 1 << 20, 2 * kPages);
    QVERIFY(checkpoint);
    QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("PRAGMA synchronous = OFF")));
    int n = 0;
    while (checkpoint->walFrames() < 2 * kPages)
        commitRow(n++);
    bool restarted = false;
    for (int i = 0; i < 20 && !restarted; ++i) {
        const int before = checkpoint->checkpoints();
        commitRow(n++);
        restarted = checkpoint->walFrames() < kPages;
        QTRY_VERIFY(restarted || checkpoint->checkpoints() > before);
    }
    QVERIFY2(restarted, qPrintable(QString::number(checkpoint->walFrames())));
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
