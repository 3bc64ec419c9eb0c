// Chat routing on loopback: 200 connections logged in at once, the server on its own thread,
// senders writing command lines and receivers counting the frames that reach them; and a
// burst of messages stored for an offline receiver.
#include "server/ChatServer.h"
#include "server/MemoryChatDirectory.h"

#include "protocol/CommandLine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kConnections = 200;
constexpr int kGroupSize = 20;
constexpr qint64 kGroupBase = 100;

QString account(int i) {
    return QStringLiteral("user%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Counts whole frames by their length prefix; what they hold is the tests' business.
struct Receiver {
    QTcpSocket socket;
    QByteArray pending;
    qint64 frames = 0;

    void read() {
        pending.append(socket.readAll());
        qsizetype pos = 0;
        while (pending.size() - pos >= 4) {
            const qint32 length = qFromBigEndian<qint32>(pending.constData() + pos);
            if (pending.size() - pos - 4 < length)
                break;
            pos += 4 + length;
            ++frames;
        }
        pending.remove(0, pos);
    }
};

class Fixture {
public:
    Fixture() {
        QLoggingCategory::setFilterRules(QStringLiteral("kidlark.*=false"));
        for (int i = 0; i < kConnections; ++i) {
            m_directory.addAccount(account(i), QStringLiteral("用户%1").arg(i));
            m_directory.addSession(account(i), account(i)); // the account name as its token
        }
        // Free groups of 20 consecutive users.
        for (int g = 0; g < kConnections / kGroupSize; ++g) {
            ChatGroup group{
                kGroupBase + g, QStringLiteral("群%1").arg(g), QStringLiteral("free"), {}};
            for (int i = g * kGroupSize; i < (g + 1) * kGroupSize; ++i)
                group.members.append({account(i), QStringLiteral("用户%1").arg(i)});
            m_directory.addGroup(group);
        }

        m_thread.start();
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("bench-chat"));
                db.setDatabaseName(QStringLiteral(":memory:"));
                db.open();
                m_server = new ChatServer(m_directory, db);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);

        for (int i = 0; i < kConnections; ++i) {
            auto r = std::make_unique<Receiver>();
            Receiver *raw = r.get();
            QObject::connect(&r->socket, &QTcpSocket::readyRead, [this, raw] {
                raw->read();
                checkDone();
            });
            r->socket.connectToHost(QHostAddress::LocalHost, m_port);
            r->socket.write(
                protocol::encodeCommandLine({}, {1, account(i), QString(), account(i)}));
            m_clients.push_back(std::move(r));
        }
        // Log-ins are read on the server thread; ask it until all 200 are in.
        while (onlineCount() < kConnections)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    ~Fixture() {
        m_clients.clear();
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                delete m_server;
                QSqlDatabase::database(QStringLiteral("bench-chat")).close();
            },
            Qt::BlockingQueuedConnection);
        QSqlDatabase::removeDatabase(QStringLiteral("bench-chat"));
        m_thread.quit();
        m_thread.wait();
    }

    // Writes the lines and waits until receivers have counted `expected` more frames.
    bool run(const std::vector<std::pair<int, QByteArray>> &lines, qint64 expected) {
        m_target = totalFrames() + expected;
        for (const auto &[client, line] : lines)
            m_clients[client]->socket.write(line);
        if (totalFrames() >= m_target)
            return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.exit(1); });
        guard.start(60000);
        return m_loop.exec() == 0;
    }

private:
    int onlineCount() {
        int n = 0;
        QMetaObject::invokeMethod(
            m_context.get(),
            [&] {
                for (int i = 0; i < kConnections; ++i)
                    n += m_server->isOnline(account(i)) ? 1 : 0;
            },
            Qt::BlockingQueuedConnection);
        return n;
    }
    qint64 totalFrames() const {
        qint64 n = 0;
        for (const auto &c : m_clients)
            n += c->frames;
        return n;
    }
    void checkDone() {
        if (m_target > 0 && m_loop.isRunning() && totalFrames() >= m_target)
            m_loop.exit(0);
    }

    MemoryChatDirectory m_directory;
    QThread m_thread;
    std::unique_ptr<QObject> m_context = [this] {
        auto o = std::make_unique<QObject>();
        o->moveToThread(&m_thread);
        return o;
    }();
    ChatServer *m_server = nullptr;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Receiver>> m_clients;
    QEventLoop m_loop;
    qint64 m_target = 0;
};

// Made on first use, torn down in main while the application object still exists.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture() {
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

QByteArray messageLine(const QString &content, const QString &receivers, qint64 group) {
    return protocol::encodeCommandLine({}, {2, 1, content, receivers, group,
                                            group ? QStringLiteral("群") : QString(),
                                            group ? QStringLiteral("free") : QString()});
}

// Each iteration writes all lines and waits for the expected frames; items are frames.
void measure(benchmark::State &state, const std::vector<std::pair<int, QByteArray>> &lines,
             qint64 expected) {
    Fixture &f = fixture();
    for (auto _ : state) {
        if (!f.run(lines, expected)) {
            state.SkipWithError("frames did not arrive");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * expected);
    state.counters["connections"] = kConnections;
}

// Every user sends `perSender` one-to-one texts to the next user.
void BM_ChatRoutingOneToOne(benchmark::State &state) {
    const int perSender = int(state.range(0));
    std::vector<std::pair<int, QByteArray>> lines;
    for (int i = 0; i < kConnections; ++i) {
        const QByteArray line = messageLine(QStringLiteral("早上好，今天放学提前半小时"),
                                            account((i + 1) % kConnections), 0);
        for (int k = 0; k < perSender; ++k)
            lines.emplace_back(i, line);
    }
    const qint64 expected = qint64(kConnections) * perSender;
    measure(state, lines, expected);
}

// Every user sends one text into its free group of 20: 19 receivers each.
void BM_ChatRoutingFreeGroup(benchmark::State &state) {
    std::vector<std::pair<int, QByteArray>> lines;
    for (int i = 0; i < kConnections; ++i) {
        const int g = i / kGroupSize;
        QStringList members;
        for (int m = g * kGroupSize; m < (g + 1) * kGroupSize; ++m)
            members.append(account(m));
        lines.emplace_back(i, messageLine(QStringLiteral("周五春游，请带水壶"),
                                          members.join(QLatin1Char(',')), kGroupBase + g));
    }
    const qint64 expected = qint64(kConnections) * (kGroupSize - 1);
    // Items are deliveries: one group message counts once per receiver it reaches.
    measure(state, lines, expected);
}

const QString kConnection = QStringLiteral("bench-burst");

// A sender bursting one-to-one texts at a receiver that is offline: this server on the main
// thread with its messages in a SQLite file (WAL, as the platform server opens it), the sender
// writing every line at once. Items are messages stored.
class BurstFixture {
public:
    BurstFixture() {
        QLoggingCategory::setFilterRules(QStringLiteral("kidlark.*=false"));
        m_directory.addAccount(QStringLiteral("sender"), QStringLiteral("发送人"));
        m_directory.addAccount(QStringLiteral("receiver"), QStringLiteral("接收人"));
        m_directory.addSession(QStringLiteral("sender"), QStringLiteral("sender"));
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("chat.sqlite")));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        m_server = std::make_unique<ChatServer>(m_directory, db);
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &ChatServer::messageRouted, [this](int, int kept) {
            m_stored += kept;
            if (m_stored >= m_target)
                m_loop.exit(0);
        });
        m_sender.connectToHost(QHostAddress::LocalHost, m_server->port());
        m_sender.waitForConnected(5000);
        QEventLoop wait;
        QObject::connect(m_server.get(), &ChatServer::loggedIn, &wait, [&] { wait.exit(0); });
        m_sender.write(protocol::encodeCommandLine(
            {}, {1, QStringLiteral("sender"), QString(), QStringLiteral("sender")}));
        wait.exec();
    }

    ~BurstFixture() {
        m_sender.abort();
        m_server.reset();
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }

    // Writes the burst and waits until every message of it is stored.
    bool burst(const QByteArray &lines, qint64 messages) {
        m_target = m_stored + messages;
        m_sender.write(lines);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.exit(1); });
        guard.start(120000);
        return m_loop.exec() == 0;
    }

private:
    QTemporaryDir m_dir;
    MemoryChatDirectory m_directory;
    std::unique_ptr<ChatServer> m_server;
    QTcpSocket m_sender;
    QEventLoop m_loop;
    qint64 m_stored = 0;
    qint64 m_target = 0;
};

std::unique_ptr<BurstFixture> g_burst;

void BM_ChatBurstToOfflineReceiverStored(benchmark::State &state) {
    if (!g_burst)
        g_burst = std::make_unique<BurstFixture>();
    const int count = int(state.range(0));
    // Guids stay unique across runs: the server stores a message it knows only once.
    static int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray lines;
        for (int i = 0; i < count; ++i) {
            const QString guid = QStringLiteral("burst-%1").arg(++serial);
            lines += protocol::encodeCommandLine(
                {}, {2, 1, QStringLiteral("第%1条：明天上午九点在操场集合").arg(serial),
                     QStringLiteral("receiver"), 0, QString(), QString(), guid});
        }
        state.ResumeTiming();
        if (!g_burst->burst(lines, count)) {
            state.SkipWithError("messages were not stored");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_ChatRoutingOneToOne)
    ->Arg(1)
    ->Arg(10)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChatRoutingFreeGroup)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_ChatBurstToOfflineReceiverStored)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    g_burst.reset();
    benchmark::Shutdown();
    return 0;
}
