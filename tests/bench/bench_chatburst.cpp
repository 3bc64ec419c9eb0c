// A sender bursting one-to-one texts at a receiver that is offline: the server on the main
// thread with its messages in a SQLite file (WAL, as the platform server opens it), the
// sender writing every line at once. Items are messages stored.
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
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kConnection = QStringLiteral("bench-burst");

// Keeps one server and one logged-in sender for all runs. Both live on the thread that runs the
// benchmark, so the server works only while an event loop runs here: the one in the constructor
// for the log-in, m_loop for a burst.
class BurstFixture {
public:
    BurstFixture() {
        QLoggingCategory::setFilterRules(QStringLiteral("kidlark.*=false"));
        m_directory.addAccount(QStringLiteral("sender"), QStringLiteral("发送人"));
        m_directory.addAccount(QStringLiteral("receiver"), QStringLiteral("接收人"));
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("chat.sqlite")));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        m_server = std::make_unique<ChatServer>(m_directory, db);
        // Port 0 lets the system choose a free port, which the sender then asks the server for.
        m_server->listen(QHostAddress::LocalHost, 0);
        // m_stored is a running total over all bursts; the signal's second argument adds to it,
        // and reaching m_target ends the loop that burst() waits in.
        QObject::connect(m_server.get(), &ChatServer::messageRouted, [this](int, int kept) {
            m_stored += kept;
            if (m_stored >= m_target)
                m_loop.exit(0);
        });
        m_sender.connectToHost(QHostAddress::LocalHost, m_server->port());
        m_sender.waitForConnected(5000);
        QEventLoop wait;
        // Connected before the log-in line is written; the server can handle that line only inside
        // wait.exec(), so the signal cannot be missed.
        QObject::connect(m_server.get(), &ChatServer::loggedIn, &wait, [&] { wait.exit(0); });
        m_sender.write(protocol::encodeCommandLine({}, {1, QStringLiteral("sender"), QString()}));
        wait.exec();
    }

    // The order matters: the server uses the database connection and goes before it is closed, and
    // removeDatabase() expects the connection to be out of use. The directory, a member, is
    // deleted after this body, when the file is closed.
    ~BurstFixture() {
        m_sender.abort();
        m_server.reset();
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }

    // Writes the burst and waits until every message of it is stored.
    bool burst(const QByteArray &lines, qint64 messages) {
        // The target builds on the total so far: with 2000 stored, a burst of 2000 waits for 4000.
        m_target = m_stored + messages;
        m_sender.write(lines);
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 1 marks the timeout after 120 seconds and makes burst() return false; the
        // signal handler ends the loop with 0.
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

// Made by the first run and reused by the repetitions, so the database file keeps growing from one
// to the next.
std::unique_ptr<BurstFixture> g_fixture;

void BM_ChatBurstToOfflineReceiverStored(benchmark::State &state) {
    if (!g_fixture)
        g_fixture = std::make_unique<BurstFixture>();
    const int count = int(state.range(0));
    // Guids stay unique across runs: the server stores a message it knows only once.
    static int serial = 0;
    for (auto _ : state) {
        // Encoding the lines is left out of the time, which covers only writing them and waiting
        // for the storing.
        state.PauseTiming();
        QByteArray lines;
        for (int i = 0; i < count; ++i) {
            const QString guid = QStringLiteral("burst-%1").arg(++serial);
            lines += protocol::encodeCommandLine(
                {}, {2, 1, QStringLiteral("第%1条：明天上午九点在操场集合").arg(serial),
                     QStringLiteral("receiver"), 0, QString(), QString(), guid});
        }
        state.ResumeTiming();
        if (!g_fixture->burst(lines, count)) {
            state.SkipWithError("messages were not stored");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// Wall-clock time is used so that waiting for sockets and the disk counts, which the thread's CPU
// time would leave out.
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
    // Destroyed here, while the application object still exists; as a global it would otherwise
    // outlive app.
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
