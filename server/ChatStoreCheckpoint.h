#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

struct sqlite3;

// Copies the chat store's WAL back into the database file on a thread and connection of its
// own, so that the writer's commits, which every message waits for, do not run checkpoints.
// The thread is asked once kPages frames wait to be copied, not after every commit: its syncs
// of the database file would lengthen the writer's. Frames committed while it copies keep the
// WAL from starting again at its beginning, so once the WAL holds kRestartPages frames the
// thread is asked after every commit, until one of its checkpoints copied everything before the
// writer's next commit. The writer checkpoints everything itself only when the WAL grows past
// kLimitPages (the checkpoints fall behind), so the WAL cannot grow without bound.
class ChatStoreCheckpoint {
public:
    // WAL pages after a commit that ask for a checkpoint: SQLite's own automatic threshold.
    static constexpr int kPages = 1000;
    static constexpr int kLimitPages = 16 * kPages;
    static constexpr int kRestartPages = 4 * kPages;

    // Takes the checkpoints of the writer's connection over; null (nothing changed) when a
    // connection of its own to the same file cannot be opened.
    static std::unique_ptr<ChatStoreCheckpoint> attach(sqlite3 *writer, int pages = kPages,
                                                       int limitPages = kLimitPages,
                                                       int restartPages = kRestartPages);
    // The writer checkpoints itself again; called on the writer's thread.
    ~ChatStoreCheckpoint();
    ChatStoreCheckpoint(const ChatStoreCheckpoint &) = delete;
    ChatStoreCheckpoint &operator=(const ChatStoreCheckpoint &) = delete;

    // Checkpoints run so far on the thread of its own.
    int checkpoints() const;
    // Frames in the WAL after the writer's last commit.
    int walFrames() const;

private:
    ChatStoreCheckpoint(sqlite3 *writer, sqlite3 *own, int pages, int limitPages, int restartPages);
    static int committed(void *self, sqlite3 *db, const char *name, int pages);
    void run();

    sqlite3 *m_writer;
    sqlite3 *m_own;
    const int m_pages;
    const int m_limitPages;
    const int m_restartPages;
    // Held while a checkpoint runs, so that the writer's own one waits for the thread's.
    QMutex m_running;
    std::unique_ptr<QThread> m_thread;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_wanted = false;
    int m_frames = 0; // in the WAL after the writer's last commit
    int m_copied = 0; // of them copied into the database file
    bool m_stop = false;
    int m_checkpoints = 0;
};
