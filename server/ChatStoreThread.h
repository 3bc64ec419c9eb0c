#pragma once

#include "OfflineStore.h"

#include <QObject>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

class ChatGuidIndex;
class ChatStoreCheckpoint;
class QRunnable;
class ChatStoreWriter;

// The chat store's writing on a thread of its own, with its own connection to the same
// database: the disk sync of a commit does not hold up reading and forwarding. Batches are
// written one after the other in the order given.
class ChatStoreThread : public QObject {
    Q_OBJECT
public:
    // Frames encoded by one task of the encoders.
    static constexpr qsizetype kFramesAtOnce = 128;

    struct Job {
        OfflineStore::Batch batch;
        // Once written: each message's frame for its receivers, encoded while the commit
        // syncs (empty for a message stored before).
        QList<QByteArray> frames;
        QSemaphore finished; // released once written or failed
    };

    // db is the connection whose settings the thread's own connection copies; guids, when
    // given, the store's guids remembered in memory.
    explicit ChatStoreThread(const QSqlDatabase &db, std::shared_ptr<ChatGuidIndex> guids = {},
                             QObject *parent = nullptr);
    // What was given is written first.
    ~ChatStoreThread() override;

    // Writes the job's batch on the thread; written() follows on this object's thread.
    void write(const std::shared_ptr<Job> &job);
    // Blocks until the job is written (written() still follows).
    static void wait(Job &job);

signals:
    void written(const std::shared_ptr<ChatStoreThread::Job> &job);

private:
    // On the thread.
    void open();
    void run(Job &job);
    // Hands the batch's frames to the encoders in parts, each releasing done once run.
    void encode(Job &job, QSemaphore &done, std::vector<std::unique_ptr<QRunnable>> &parts);

    QString m_source;
    std::shared_ptr<ChatGuidIndex> m_guids;
    QString m_name;
    QThread m_thread;
    QObject *m_worker; // lives on m_thread
    std::unique_ptr<ChatStoreWriter> m_writer;
    std::unique_ptr<ChatStoreCheckpoint> m_checkpoint;
    // Encode frames beside the store's thread, which meanwhile waits for its commit's sync.
    QThreadPool m_encoders;
};
