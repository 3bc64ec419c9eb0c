#include "ChatStoreCheckpoint.h"

#include "ChatLog.h"

#include <sqlite3.h>

std::unique_ptr<ChatStoreCheckpoint> ChatStoreCheckpoint::attach(sqlite3 *writer, int pages,
                                                                 int limitPages, int restartPages) {
    const char *file = writer ? sqlite3_db_filename(writer, "main") : nullptr;
    // An in-memory or temporary database has no file another connection could open.
    if (!file || !*file)
        return nullptr;
    sqlite3 *own = nullptr;
    if (sqlite3_open_v2(file, &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qCWarning(lcChatServer) << "chat store: cannot open a connection for checkpoints:"
                                << (own ? sqlite3_errmsg(own) : "out of memory");
        sqlite3_close(own);
        return nullptr;
    }
    // A connection finds the WAL on its first read; only then has it anything to copy.
    sqlite3_stmt *mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(own, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    if (!wal) {
        sqlite3_close(own);
        return nullptr;
    }
    return std::unique_ptr<ChatStoreCheckpoint>(
        new ChatStoreCheckpoint(writer, own, pages, limitPages, restartPages));
}

ChatStoreCheckpoint::ChatStoreCheckpoint(sqlite3 *writer, sqlite3 *own, int pages, int limitPages,
                                         int restartPages)
    : m_writer(writer), m_own(own), m_pages(pages), m_limitPages(limitPages),
      m_restartPages(restartPages) {
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("chat checkpoints"));
    m_thread->start();
    // Replaces the automatic checkpoint, which is a WAL hook too.
    sqlite3_wal_hook(m_writer, &ChatStoreCheckpoint::committed, this);
}

ChatStoreCheckpoint::~ChatStoreCheckpoint() {
    sqlite3_wal_autocheckpoint(m_writer, kPages);
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeOne();
    }
    m_thread->wait();
    sqlite3_close(m_own);
}

int ChatStoreCheckpoint::checkpoints() const {
    QMutexLocker lock(&m_mutex);
    return m_checkpoints;
}

int ChatStoreCheckpoint::walFrames() const {
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

int ChatStoreCheckpoint::committed(void *self, sqlite3 *db, const char *name, int pages) {
    auto *that = static_cast<ChatStoreCheckpoint *>(self);
    if (pages >= that->m_limitPages) {
        // Fallen behind: the writer waits for a checkpoint of the thread's still running,
        // then copies everything itself.
        QMutexLocker running(&that->m_running);
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    QMutexLocker lock(&that->m_mutex);
    // Fewer frames than were copied: the WAL started again from its beginning.
    if (pages < that->m_copied)
        that->m_copied = 0;
    that->m_frames = pages;
    if (pages - that->m_copied >= that->m_pages ||
        (pages >= that->m_restartPages && pages > that->m_copied)) {
        that->m_wanted = true;
        that->m_wake.wakeOne();
    }
    return SQLITE_OK;
}

void ChatStoreCheckpoint::run() {
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_wanted && !m_stop)
            m_wake.wait(&m_mutex);
        if (m_stop)
            return;
        m_wanted = false;
        lock.unlock();
        // Passive: the writer goes on meanwhile, and what it adds waits for the next one.
        QMutexLocker running(&m_running);
        int copied = 0;
        const int result =
            sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copied);
        running.unlock();
        if (result != SQLITE_OK && result != SQLITE_BUSY)
            qCWarning(lcChatServer) << "chat store: checkpoint failed:" << sqlite3_errmsg(m_own);
        lock.relock();
        if (result == SQLITE_OK)
            m_copied = copied;
        ++m_checkpoints;
    }
}
