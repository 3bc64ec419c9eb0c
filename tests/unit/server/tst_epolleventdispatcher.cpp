#include "server/EpollEventDispatcher.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Lives on the thread under test and reports what happened there.
class Probe : public QObject {
    Q_OBJECT
signals:
    void result(const QVariant &value);
};

} // namespace

// The dispatcher runs a thread's event loop here: a test process's main loop is Qt's own.
class tst_EpollEventDispatcher : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timersFireInOrderAndStop();
    void socketsCarryDataAndClose();
    void postedWorkWakesAnIdleLoop();

private:
    // Runs work on the thread; the value it reports through the probe.
    QVariant runThere(const std::function<void(Probe *)> &work);

    std::unique_ptr<QThread> m_thread;
    Probe *m_probe = nullptr;
};

void tst_EpollEventDispatcher::init() {
    m_thread = std::make_unique<QThread>();
    auto *dispatcher = new EpollEventDispatcher;
    QVERIFY(dispatcher->isValid());
    m_thread->setEventDispatcher(dispatcher);
    m_probe = new Probe;
    m_probe->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_probe, &QObject::deleteLater);
    m_thread->start();
}

void tst_EpollEventDispatcher::cleanup() {
    m_thread->quit();
    QVERIFY(m_thread->wait(5000));
    m_thread.reset();
}

QVariant tst_EpollEventDispatcher::runThere(const std::function<void(Probe *)> &work) {
    QSignalSpy spy(m_probe, &Probe::result);
    QMetaObject::invokeMethod(
        m_probe, [this, work] { work(m_probe); }, Qt::QueuedConnection);
    // Polled: the work may report before a wait would begin.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 10000); }();
    return spy.isEmpty() ? QVariant() : spy.first().first();
}

void tst_EpollEventDispatcher::timersFireInOrderAndStop() {
    const QVariant fired = runThere([](Probe *probe) {
        auto *order = new QStringList;
        auto *ticks = new int(0);
        auto *repeating = new QTimer(probe);
        repeating->setInterval(5);
        QObject::connect(repeating, &QTimer::timeout, probe, [=] {
            if (++*ticks == 3)
                repeating->stop();
        });
        repeating->start();
        for (int ms : {30, 10, 20})
            QTimer::singleShot(ms, probe, [=] { order->append(QString::number(ms)); });
        // Stopped before it is due: never fires.
        auto *stopped = new QTimer(probe);
        QObject::connect(stopped, &QTimer::timeout, probe, [=] { order->append("stopped"); });
        stopped->start(15);
        QTimer::singleShot(1, probe, [=] { stopped->stop(); });
        QTimer::singleShot(60, probe, [=] {
            emit probe->result(QStringList(*order) << QString::number(*ticks));
            delete order;
            delete ticks;
        });
    });
    QCOMPARE(fired.toStringList(), (QStringList{"10", "20", "30", "3"}));
}

void tst_EpollEventDispatcher::socketsCarryDataAndClose() {
    const QVariant outcome = runThere([](Probe *probe) {
        auto *server = new QTcpServer(probe);
        server->listen(QHostAddress::LocalHost, 0);
        auto *accepted = new QPointer<QTcpSocket>;
        // Echoes what it reads; its end is deleted once the peer goes.
        QObject::connect(server, &QTcpServer::newConnection, probe, [=] {
            QTcpSocket *s = server->nextPendingConnection();
            *accepted = s;
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        auto *client = new QTcpSocket(probe);
        const QByteArray sent(256 * 1024, 'x');
        auto *echoed = new QByteArray;
        QObject::connect(client, &QTcpSocket::readyRead, probe, [=] {
            *echoed += client->readAll();
            if (echoed->size() == sent.size())
                client->disconnectFromHost();
        });
        QObject::connect(client, &QTcpSocket::disconnected, probe, [=] {
            // The server's end follows once its close and deleteLater went through.
            auto *check = new QTimer(probe);
            QObject::connect(check, &QTimer::timeout, probe, [=] {
                if (!accepted->isNull())
                    return;
                check->stop();
                emit probe->result(*echoed == sent);
                delete echoed;
                delete accepted;
            });
            check->start(1);
        });
        client->connectToHost(QHostAddress::LocalHost, server->serverPort());
        client->write(sent);
    });
    QCOMPARE(outcome, QVariant(true));
}

void tst_EpollEventDispatcher::postedWorkWakesAnIdleLoop() {
    // Nothing is registered on the thread: only a wake-up brings each of these there.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(runThere([i](Probe *probe) { emit probe->result(i); }), QVariant(i));
}

QTEST_GUILESS_MAIN(tst_EpollEventDispatcher)
#include "tst_epolleventdispatcher.moc"
