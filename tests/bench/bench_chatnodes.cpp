// Chat on PostgreSQL: one node, and two nodes of the real kidlark-server binary on one
// database, 1,000 clients logged in with sessions (ChatLoad), client i on node i % nodes. With
// two nodes every one-to-one text goes to a receiver on the other node: stored by the
// sender's node, announced with NOTIFY, handed over by the receiver's node. Deliveries are
// frames that reached a receiver; the latency of one is from the line written by the sender
// to the frame read by the receiver. Needs a throw-away cluster: KIDLARK_TEST_POSTGRES, as
// scripts/test sets it (see server/README.md).
#include "ChatLoad.h"
#include "LoadAccounts.h"
#include "ServerBenchMain.h"
#include "ServerProcess.h"
#include "TestDatabase.h"

#include "server/Database.h"
#include "server/DatabaseAddress.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kClients = 1000;
constexpr int kLoadThreads = 4;
constexpr int kPerAddress = 50;

// The nodes on a database of their own with 1,000 extra accounts, and the clients logged in.
class NodesFixture {
public:
    explicit NodesFixture(int nodes) : m_load(kLoadThreads) {
        if (TestDatabase::cluster().isEmpty()) {
            m_error = QStringLiteral("no PostgreSQL cluster: set KIDLARK_TEST_POSTGRES");
            return;
        }
        for (int i = 0; i < nodes; ++i) {
            m_nodes.push_back(i == 0 ? std::make_unique<ServerProcess>(m_dir.path())
                                     : std::make_unique<ServerProcess>(m_dir.path(), *m_nodes[0]));
            m_nodes.back()->setLogRules(QStringLiteral("kidlark.*.info=false"));
        }
        // The first start makes the schema and the demo school; the accounts go in after.
        if (!m_nodes[0]->start()) {
            m_error = QStringLiteral("server did not start");
            return;
        }
        m_nodes[0]->kill();
        QString error;
        const std::optional<DatabaseAddress> address =
            DatabaseAddress::parse(m_nodes[0]->database(), &error);
        if (!address || !m_db.open(*address, &error)) {
            m_error = error;
            return;
        }
        QList<qint64> groups;
        m_accounts = LoadAccounts::create(m_db, kClients, 0, &groups);
        QList<quint16> ports;
        for (auto &node : m_nodes) {
            if (!node->start()) {
                m_error = QStringLiteral("server did not start again");
                return;
            }
            ports.append(node->chatPort());
        }
        if (!m_load.connect(m_accounts, ports, kPerAddress))
            m_error = QStringLiteral("clients did not log in");
    }

    const QString &error() const { return m_error; }
    ChatLoad &load() { return m_load; }
    int nodes() const { return int(m_nodes.size()); }

    // CPU seconds of the nodes, and of the database's backends serving them.
    double nodesCpu() const {
        double sum = 0;
        for (const auto &node : m_nodes)
            sum += node->cpuSeconds();
        return sum;
    }
    double databaseCpu() {
        double sum = 0;
        QSqlQuery q(m_db.connection());
        q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                              " AND pid <> pg_backend_pid()"));
        while (q.next())
            sum += ServerProcess::cpuSecondsOf(q.value(0).toLongLong());
        return sum;
    }
    qint64 commits() {
        QSqlQuery q(m_db.connection());
        // Counted as of the last statistics flush; forced so that the figure is current.
        q.exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        q.exec(QStringLiteral("SELECT xact_commit FROM pg_stat_database WHERE datname ="
                              " current_database()"));
        return q.next() ? q.value(0).toLongLong() : 0;
    }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<ServerProcess>> m_nodes;
    Database m_db;
    ChatLoad m_load;
    QList<ChatLoad::Account> m_accounts;
    QString m_error;
};

std::map<int, std::unique_ptr<NodesFixture>> g_fixtures;

NodesFixture *fixture(benchmark::State &state) {
    const int nodes = int(state.range(0));
    // One set of nodes at a time: the cluster and the machine are shared by both.
    if (!g_fixtures.count(nodes)) {
        g_fixtures.clear();
        g_fixtures[nodes] = std::make_unique<NodesFixture>(nodes);
    }
    NodesFixture *f = g_fixtures[nodes].get();
    if (!f->error().isEmpty()) {
        state.SkipWithError(qPrintable(f->error()));
        return nullptr;
    }
    return f;
}

void measure(benchmark::State &state, NodesFixture &f, const ChatLoad::Workload &workload) {
    double nodesCpu = 0, databaseCpu = 0, wall = 0, p50 = 0, p99 = 0;
    qint64 deliveries = 0, commits = 0;
    for (auto _ : state) {
        const double nodesBefore = f.nodesCpu();
        const double databaseBefore = f.databaseCpu();
        const qint64 commitsBefore = f.commits();
        const ChatLoad::Result r = f.load().run(workload);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        state.SetIterationTime(r.seconds);
        nodesCpu += f.nodesCpu() - nodesBefore;
        databaseCpu += f.databaseCpu() - databaseBefore;
        commits += f.commits() - commitsBefore;
        wall += r.seconds;
        deliveries += r.deliveries;
        p50 = r.percentileMs(50);
        p99 = r.percentileMs(99);
    }
    state.SetItemsProcessed(deliveries);
    state.counters["nodes"] = f.nodes();
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    // CPU seconds per second of the run: all nodes together, the database's backends for
    // them; the database's commits per second.
    state.counters["nodes_cpu"] = nodesCpu / wall;
    state.counters["db_cpu"] = databaseCpu / wall;
    state.counters["db_commits_s"] = double(commits) / wall;
}

// Every client sends one-to-one texts to the next one (with two nodes, on the other node).
ChatLoad::Workload toNext() {
    ChatLoad::Workload w;
    for (int i = 0; i < kClients; ++i)
        w.senders.push_back(i);
    w.route = [](int i) { return ChatLoad::Route{LoadAccounts::name((i + 1) % kClients), 0, 1}; };
    return w;
}

// 20 texts each, at most 8 not yet stored.
void BM_NodesChatOneToOne(benchmark::State &state) {
    if (NodesFixture *f = fixture(state)) {
        ChatLoad::Workload w = toNext();
        w.messagesPerSender = 20;
        measure(state, *f, w);
    }
}

// Texts offered at a fixed rate (messages a second) for 3 s, each on its schedule.
void BM_NodesChatLatencyAtRate(benchmark::State &state) {
    if (NodesFixture *f = fixture(state)) {
        ChatLoad::Workload w = toNext();
        w.messagesPerSecond = double(state.range(1));
        w.seconds = 3;
        measure(state, *f, w);
    }
}

} // namespace

BENCHMARK(BM_NodesChatOneToOne)->ArgName("nodes")->Arg(1)->Arg(2)->Apply(fiveSingleRuns);
BENCHMARK(BM_NodesChatLatencyAtRate)
    ->ArgNames({"nodes", "rate"})
    ->Args({1, 2000})
    ->Args({2, 2000})
    ->Args({1, 5000})
    ->Args({2, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Apply(fiveSingleRuns);

int main(int argc, char **argv) {
    return runServerBenchmarks(argc, argv, [] { g_fixtures.clear(); });
}
