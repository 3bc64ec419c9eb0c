// The chat server as it runs: the real kidlark-server binary on a data folder of its own (its
// SQLite database, the directory it looks names and groups up in), 1,000 clients logged in
// with sessions, sending, receiving and acknowledging as the application does (ChatLoad, a few
// threads on epoll in this process). Deliveries are frames that reached a receiver; the
// latency of one is from the line written by the sender to the frame read by the receiver.
// And a burst of messages stored for an offline receiver, in-process.
#include "ChatLoad.h"
#include "LoadAccounts.h"
#include "ServerBenchMain.h"
#include "ServerProcess.h"

#include "server/ChatServer.h"
#include "server/Database.h"
#include "server/MemoryChatDirectory.h"

#include "protocol/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kClients = 1000;
constexpr int kGroupSize = 20;
constexpr int kLoadThreads = 4;
// Below the server's 64 connections per address.
constexpr int kPerAddress = 50;

// The server binary with 1,000 extra accounts in its database, and the clients logged in.
class NodeFixture {
public:
    NodeFixture() : m_server(m_dir.path()), m_load(kLoadThreads) {
        m_server.setLogRules(QStringLiteral("kidlark.*.info=false"));
        // The server's own choice unless a run compares thread counts.
        if (const QByteArray threads = qgetenv("KIDLARK_BENCH_CHAT_THREADS"); !threads.isEmpty())
            m_server.setExtraArguments(
                {QStringLiteral("--chat-threads"), QString::fromLatin1(threads)});
        // The first start makes the demo school; the accounts go in while it is stopped.
        if (!m_server.start()) {
            m_error = QStringLiteral("server did not start");
            return;
        }
        m_server.kill();
        {
            Database db;
            QString error;
            if (!db.open(m_dir.path(), &error)) {
                m_error = error;
                return;
            }
            m_accounts = LoadAccounts::create(db, kClients, kGroupSize, &m_groups);
        }
        if (!m_server.start()) {
            m_error = QStringLiteral("server did not start again");
            return;
        }
        if (!m_load.connect(m_accounts, {m_server.chatPort()}, kPerAddress))
            m_error = QStringLiteral("clients did not log in");
    }

    const QString &error() const { return m_error; }
    ChatLoad &load() { return m_load; }
    ServerProcess &server() { return m_server; }
    qint64 group(int client) const { return m_groups[client / kGroupSize]; }

private:
    QTemporaryDir m_dir;
    ServerProcess m_server;
    ChatLoad m_load;
    QList<ChatLoad::Account> m_accounts;
    QList<qint64> m_groups;
    QString m_error;
};

std::unique_ptr<NodeFixture> g_node;

NodeFixture *node(benchmark::State &state) {
    if (!g_node)
        g_node = std::make_unique<NodeFixture>();
    if (!g_node->error().isEmpty()) {
        state.SkipWithError(qPrintable(g_node->error()));
        return nullptr;
    }
    return g_node.get();
}

// CPU seconds of a process's threads so far, summed by thread name.
QHash<QString, double> threadCpuSeconds(qint64 pid) {
    QHash<QString, double> out;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + tid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name is in parentheses; user and system time follow it as fields 12 and 13.
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open < 0 || close < open || fields.size() < 13)
            continue;
        out[QString::fromUtf8(text.mid(open + 1, close - open - 1))] +=
            (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    }
    return out;
}

std::vector<int> everyClient() {
    std::vector<int> out;
    for (int i = 0; i < kClients; ++i)
        out.push_back(i);
    return out;
}

// Runs the workload once per iteration; items are deliveries, the time is the run's.
void measure(benchmark::State &state, NodeFixture &f, const ChatLoad::Workload &workload) {
    double serverCpu = 0, mainCpu = 0, ioCpu = 0, generatorCpu = 0, wall = 0, p50 = 0, p99 = 0,
           p999 = 0;
    qint64 deliveries = 0;
    const QString mainThread = QStringLiteral("kidlark-server");
    const QString ioThread = QStringLiteral("chat-io");
    for (auto _ : state) {
        const double cpuBefore = f.server().cpuSeconds();
        const QHash<QString, double> threadsBefore = threadCpuSeconds(f.server().processId());
        const ChatLoad::Result r = f.load().run(workload);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        state.SetIterationTime(r.seconds);
        serverCpu += f.server().cpuSeconds() - cpuBefore;
        const QHash<QString, double> threads = threadCpuSeconds(f.server().processId());
        mainCpu += threads.value(mainThread) - threadsBefore.value(mainThread);
        ioCpu += threads.value(ioThread) - threadsBefore.value(ioThread);
        generatorCpu += r.generatorCpuSeconds;
        wall += r.seconds;
        deliveries += r.deliveries;
        p50 = r.percentileMs(50);
        p99 = r.percentileMs(99);
        p999 = r.percentileMs(99.9);
    }
    state.SetItemsProcessed(deliveries);
    state.counters["clients"] = kClients;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["p999_ms"] = p999;
    // CPU seconds per second of the run: the server (its main thread with the chat logic, its
    // I/O threads, the rest: mostly the store's), and this process's threads.
    state.counters["server_cpu"] = serverCpu / wall;
    state.counters["main_cpu"] = mainCpu / wall;
    state.counters["io_cpu"] = ioCpu / wall;
    state.counters["other_cpu"] = (serverCpu - mainCpu - ioCpu) / wall;
    state.counters["load_cpu"] = generatorCpu / wall;
}

// Every client sending one-to-one texts to the next one.
ChatLoad::Workload toTheNextClient() {
    ChatLoad::Workload w;
    w.senders = everyClient();
    w.route = [](int i) { return ChatLoad::Route{LoadAccounts::name((i + 1) % kClients), 0, 1}; };
    return w;
}

// Every client sends 20 one-to-one texts to the next one, at most 8 not yet stored.
void BM_ServerChatOneToOne(benchmark::State &state) {
    NodeFixture *f = node(state);
    if (!f)
        return;
    ChatLoad::Workload w = toTheNextClient();
    w.messagesPerSender = int(state.range(0));
    measure(state, *f, w);
}

// Every client sends texts into its free group of 20: 19 deliveries each.
void BM_ServerChatFreeGroup(benchmark::State &state) {
    NodeFixture *f = node(state);
    if (!f)
        return;
    ChatLoad::Workload w;
    w.senders = everyClient();
    w.route = [f](int i) {
        QStringList members;
        for (int m = i / kGroupSize * kGroupSize; m < (i / kGroupSize + 1) * kGroupSize; ++m)
            members.append(LoadAccounts::name(m));
        return ChatLoad::Route{members.join(QLatin1Char(',')), f->group(i), kGroupSize - 1};
    };
    w.messagesPerSender = int(state.range(0));
    measure(state, *f, w);
}

// One-to-one texts offered at a fixed rate (messages a second) for 3 s, each on its
// schedule: the latency percentiles are what the benchmark is for.
void BM_ServerChatLatencyAtRate(benchmark::State &state) {
    NodeFixture *f = node(state);
    if (!f)
        return;
    ChatLoad::Workload w = toTheNextClient();
    w.messagesPerSecond = double(state.range(0));
    w.seconds = 3;
    measure(state, *f, w);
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

BENCHMARK(BM_ServerChatOneToOne)->Arg(20)->Apply(fiveSingleRuns);
BENCHMARK(BM_ServerChatFreeGroup)->Arg(4)->Apply(fiveSingleRuns);
BENCHMARK(BM_ServerChatLatencyAtRate)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(fiveSingleRuns);

BENCHMARK(BM_ChatBurstToOfflineReceiverStored)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    return runServerBenchmarks(argc, argv, [] {
        g_node.reset();
        g_burst.reset();
    });
}
