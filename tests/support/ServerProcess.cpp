/*
 * Runs the server binary as a child, finds its ports in the text it prints, and logs in to it over
 * plain HTTP as an outside client would. A successful start() has to come before
 * writeClientConfig() and tokenOf(), which use the ports it found. What the child prints is
 * gathered by output() in one buffer, which the port search reads too.
 */
#include "ServerProcess.h"

#include "ClientConfig.h"
#include "RawHttpClient.h"

#include "protocol/Digest.h"
#include "server/ServerOptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

ServerProcess::ServerProcess(const QString &dataDir)
    : m_dataDir(dataDir), m_owned(std::make_shared<TestDatabase>()),
      m_database(m_owned->address()) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

// Sharing m_owned keeps the database until the last node holding it is destroyed, so first may go
// before this one.
ServerProcess::ServerProcess(const QString &dataDir, const ServerProcess &first)
    : m_dataDir(dataDir), m_owned(first.m_owned), m_database(first.m_database) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ServerProcess::~ServerProcess() {
    // Done before the members are destroyed, so the child is gone by the time m_owned may drop its
    // database.
    kill();
}

QString ServerProcess::binary() {
    // Test executables are built in tests/ (benchmarks in tests/bench/), the server in server/
    // beside it.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/../server/kidlark-server");
    return QFile::exists(beside) ? beside : dir + QStringLiteral("/../../server/kidlark-server");
}

bool ServerProcess::start(int maxFiles) {
    kill();
    // Text left from an earlier run would match the port pattern below and yield that run's ports.
    m_output.clear();
    m_chatPort = m_httpPort = 0;
    if (maxFiles > 0) {
        m_process.setChildProcessModifier([maxFiles] {
            // Runs in the child between fork and exec, so the test's own limit stays as it is. The
            // values are soft and hard limit.
            const rlimit limit{rlim_t(maxFiles), rlim_t(maxFiles)};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
    } else {
        // m_process is reused, so a limit set by an earlier start would otherwise still apply.
        m_process.setChildProcessModifier({});
    }
    QStringList arguments{QStringLiteral("--data"),      m_dataDir,
                          QStringLiteral("--http-port"), QStringLiteral("0"),
                          QStringLiteral("--chat-port"), QStringLiteral("0")};
    if (!m_database.isEmpty())
        arguments << QStringLiteral("--database") << m_database;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_logRules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), m_logRules);
    m_process.setProcessEnvironment(env);
    m_process.start(binary(), arguments + m_extraArguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // Port 0 above lets the system choose, so the real numbers come from the output: ":40001 chat
    // port 40002" gives HTTP 40001 and chat 40002.
    static const QRegularExpression ports(QStringLiteral(":(\\d+)\\s+chat port (\\d+)"));
    const bool up = QTest::qWaitFor(
        [&] {
            const QRegularExpressionMatch m = ports.match(output());
            if (m.hasMatch()) {
                m_httpPort = quint16(m.captured(1).toUInt());
                m_chatPort = quint16(m.captured(2).toUInt());
            }
            return m_chatPort != 0 || m_process.state() == QProcess::NotRunning;
        },
        20000);
    // The wait also ends when the child exits early, so only a port that was read counts as
    // success.
    return up && m_chatPort != 0;
}

void ServerProcess::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
    // Collects what the child printed just before it died.
    output();
}

double ServerProcess::cpuSeconds() const {
    return cpuSecondsOf(processId());
}

double ServerProcess::cpuSecondsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QByteArray text = stat.readAll();
    // Skipping ") " makes the process state fields[0], so user and system time are fields[11] and
    // fields[12], in clock ticks: 250 and 50 at 100 ticks a second give 3.0.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

QString ServerProcess::output() {
    m_output += m_process.readAll();
    return QString::fromUtf8(m_output);
}

QString ServerProcess::writeClientConfig(const QString &dir) const {
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
    return ClientConfig::write(dir + QStringLiteral("/kidlark.ini"),
                               {{QStringLiteral("domain"), base},
                                {QStringLiteral("socket_uri"), QStringLiteral("127.0.0.1")},
                                {QStringLiteral("socket_port"), QString::number(m_chatPort)}});
}

QString ServerProcess::tokenOf(const QString &account, const QString &password) {
    const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray form =
        "user=" + QUrl::toPercentEncoding(account) +
        "&pass=" + protocol::md5Hex(password).toLatin1() + "&s_time=" + time.toLatin1() +
        "&s_sign=" + protocol::requestSignature(ServerOptions().apiKey, time).toLatin1();
    // An answer that is no JSON, or has no token, falls through the lookups below as empty objects
    // and ends as "".
    RawHttpClient http(m_httpPort);
    http.write("POST /App/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(form.size()) + "\r\n\r\n" + form);
    const QJsonObject answer = QJsonDocument::fromJson(http.next(20000).body).object();
    return answer.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}
