#include "ChatStoreThread.h"

#include "ChatLog.h"
#include "ChatStoreCheckpoint.h"
#include "ChatStoreWriter.h"
#include "SqlDialect.h"
#include "SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

ChatStoreThread::ChatStoreThread(const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_source(db.connectionName()),
      m_name(QStringLiteral("chat-writer-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("chat store"));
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
    m_writer = std::make_unique<ChatStoreWriter>(db);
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
    if (m_writer && m_writer->write(job.batch)) {
        job.frames.reserve(job.batch.messages.size());
        for (const OfflineStore::Incoming &in : std::as_const(job.batch.messages))
            job.frames.append(in.duplicate ? QByteArray() : in.message.frame());
    } else {
        job.batch.ok = false;
    }
    job.finished.release();
}

void ChatStoreThread::wait(Job &job) {
    job.finished.acquire();
    // Another wait on the same job returns at once too.
    job.finished.release();
}
