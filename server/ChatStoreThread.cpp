#include "ChatStoreThread.h"

#include "ChatLog.h"
#include "ChatStoreCheckpoint.h"
#include "ChatStoreWriter.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QRunnable>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <vector>

ChatStoreThread::ChatStoreThread(const QSqlDatabase &db, std::shared_ptr<ChatGuidIndex> guids,
                                 QObject *parent)
    : QObject(parent), m_source(db.connectionName()), m_guids(std::move(guids)),
      m_name(QStringLiteral("chat-writer-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("chat store"));
    m_encoders.setMaxThreadCount(4);
    m_encoders.setObjectName(QStringLiteral("chat frames"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { open(); }, Qt::QueuedConnection);
}

ChatStoreThread::~ChatStoreThread() {
    // Queued after every write given: they are done first.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            m_writer.reset();
            m_checkpoint.reset();
            QSqlDatabase::database(m_name, false).close();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    QSqlDatabase::removeDatabase(m_name);
}

void ChatStoreThread::open() {
    QSqlDatabase db = QSqlDatabase::cloneDatabase(m_source, m_name);
    if (!db.open()) {
        qCWarning(lcChatServer) << "chat store: cannot open a connection for writing:"
                                << db.lastError().text();
        return;
    }
    QSqlQuery q(db);
    for (const QString &statement : SqlDialect::of(db).connectionSetup()) {
        q.exec(statement);
        q.finish();
    }
    // A statement of several rows keeps a journal of the pages it changes, to take itself
    // back alone; in a file, that journal cost more writes than the WAL.
    if (SqliteStatement::handleOf(db))
        q.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    m_writer = std::make_unique<ChatStoreWriter>(db, m_guids);
    m_checkpoint = ChatStoreCheckpoint::attach(SqliteStatement::handleOf(db));
}

void ChatStoreThread::write(const std::shared_ptr<Job> &job) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, job] {
            run(*job);
            QMetaObject::invokeMethod(
                this, [this, job] { emit written(job); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ChatStoreThread::run(Job &job) {
    QSemaphore encoded;
    std::vector<std::unique_ptr<QRunnable>> parts;
    const bool ok = m_writer && m_writer->write(job.batch, [&] { encode(job, encoded, parts); });
    // Parts no encoder has begun yet are encoded here: on a busy machine a thread of the pool
    // may wake long after the commit.
    for (const std::unique_ptr<QRunnable> &part : parts)
        if (m_encoders.tryTake(part.get()))
            part->run();
    encoded.acquire(int(parts.size()));
    if (!ok) {
        job.batch.ok = false;
        job.frames.clear();
    }
    job.finished.release();
}

void ChatStoreThread::encode(Job &job, QSemaphore &done,
                             std::vector<std::unique_ptr<QRunnable>> &parts) {
    // Ids and duplicate marks are final; only the commit runs meanwhile, touching neither.
    const qsizetype count = job.batch.messages.size();
    job.frames.resize(count);
    QByteArray *frames = job.frames.data();
    const OfflineStore::Incoming *messages = std::as_const(job.batch.messages).constData();
    for (qsizetype first = 0; first < count; first += kFramesAtOnce) {
        const qsizetype end = std::min(count, first + kFramesAtOnce);
        QRunnable *part = QRunnable::create([frames, messages, first, end, &done] {
            for (qsizetype i = first; i < end; ++i)
                if (!messages[i].duplicate)
                    frames[i] = messages[i].message.frame();
            done.release();
        });
        part->setAutoDelete(false);
        parts.emplace_back(part);
        m_encoders.start(part);
    }
}

void ChatStoreThread::wait(Job &job) {
    job.finished.acquire();
    // Another wait on the same job returns at once too.
    job.finished.release();
}
