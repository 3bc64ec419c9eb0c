// The HTTP API as it runs: the real kidlark-server binary on its own data folder, 50
// keep-alive connections each asking for a class's pupil list (getSduteList with a teacher's
// session, as the application asks at log-in and on the members screen) as soon as the last
// answer is in (HttpLoad, one epoll thread in this process). Items are answered requests.
#include "HttpLoad.h"
#include "ServerBenchMain.h"
#include "ServerProcess.h"

#include "protocol/Digest.h"
#include "server/ServerOptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kConnections = 50;
// Below the server's 32 connections per address.
constexpr int kPerAddress = 25;

class HttpFixture {
public:
    HttpFixture() : m_server(m_dir.path()) {
        m_server.setLogRules(QStringLiteral("kidlark.*.info=false"));
        if (!m_server.start()) {
            m_error = QStringLiteral("server did not start");
            return;
        }
        m_token = m_server.tokenOf(QStringLiteral("teacher1"));
        if (m_token.isEmpty())
            m_error = QStringLiteral("teacher1 did not log in");
        m_load = std::make_unique<HttpLoad>(m_server.httpPort(), kConnections, kPerAddress);
        if (!m_load->isConnected())
            m_error = QStringLiteral("cannot connect");
    }

    const QString &error() const { return m_error; }
    HttpLoad &load() { return *m_load; }
    ServerProcess &server() { return m_server; }

    // A signed request of the action with the teacher's session, good for the next minutes.
    QByteArray request(const QByteArray &action, const QByteArray &fields) const {
        const QByteArray time = QByteArray::number(QDateTime::currentSecsSinceEpoch());
        const QByteArray form =
            fields + "&s_time=" + time + "&s_sign=" +
            protocol::requestSignature(ServerOptions().apiKey, QString::fromLatin1(time))
                .toLatin1() +
            "&s_token=" + m_token.toLatin1();
        return "POST /App/" + action +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(form.size()) + "\r\n\r\n" + form;
    }

private:
    QTemporaryDir m_dir;
    ServerProcess m_server;
    QString m_token;
    std::unique_ptr<HttpLoad> m_load;
    QString m_error;
};

std::unique_ptr<HttpFixture> g_http;

void BM_ServerHttpPupilList(benchmark::State &state) {
    if (!g_http)
        g_http = std::make_unique<HttpFixture>();
    if (!g_http->error().isEmpty()) {
        state.SkipWithError(qPrintable(g_http->error()));
        return;
    }
    const qint64 count = state.range(0);
    double serverCpu = 0, generatorCpu = 0, wall = 0, p50 = 0, p99 = 0;
    for (auto _ : state) {
        // Signed afresh for each run: the server takes a signature for ten minutes.
        const QByteArray request = g_http->request("getSduteList", "sid=1&cid=1");
        const double cpuBefore = g_http->server().cpuSeconds();
        const HttpLoad::Result r = g_http->load().run(request, count, "\"status\":1");
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        state.SetIterationTime(r.seconds);
        serverCpu += g_http->server().cpuSeconds() - cpuBefore;
        generatorCpu += r.generatorCpuSeconds;
        wall += r.seconds;
        p50 = r.percentileMs(50);
        p99 = r.percentileMs(99);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["connections"] = kConnections;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["server_cpu"] = serverCpu / wall;
    state.counters["load_cpu"] = generatorCpu / wall;
}

} // namespace

BENCHMARK(BM_ServerHttpPupilList)->Arg(20000)->Unit(benchmark::kMillisecond)->Apply(fiveSingleRuns);

int main(int argc, char **argv) {
    return runServerBenchmarks(argc, argv, [] { g_http.reset(); });
}
