#pragma once

#include "TestDatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// The real kidlark-server as a child process on free loopback ports, its data in a folder that
// outlives its runs, so that it can be killed (kill -9) and started again on the same data.
// On the test cluster its tables are in a database of its own, or in another node's.
class ServerProcess {
public:
    explicit ServerProcess(const QString &dataDir);
    // Another node on the same database and pictures folder as first.
    ServerProcess(const QString &dataDir, const ServerProcess &first);
    ~ServerProcess();

    // Starts and waits until it has printed its ports. maxFiles above 0 lowers the child's
    // limit of open file handles.
    bool start(int maxFiles = 0);
    // kill -9, and waits until it is gone.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Arguments added to every start from now on (--database URL, ...).
    void setExtraArguments(const QStringList &arguments) { m_extraArguments = arguments; }
    // Log categories switched off in the child (QT_LOGGING_RULES), for benchmarks.
    void setLogRules(const QString &rules) { m_logRules = rules; }
    qint64 processId() const { return m_process.processId(); }
    // CPU seconds the running server has used so far (user and system), or -1.
    double cpuSeconds() const;
    // The same for any process of this machine (a database's backend).
    static double cpuSecondsOf(qint64 pid);

    quint16 chatPort() const { return m_chatPort; }
    quint16 httpPort() const { return m_httpPort; }
    // What it has printed so far, standard output and error together.
    QString output();
    // The client's INI file in dir, its HTTP and chat addresses leading to this run; its path.
    QString writeClientConfig(const QString &dir) const;
    // A new session of a demo account, by a login over HTTP; "" when none was opened.
    QString tokenOf(const QString &account, const QString &password = QStringLiteral("123456"));

    // --database of its runs; "" on SQLite.
    QString database() const { return m_database; }

    static QString binary();

private:
    QString m_dataDir;
    std::shared_ptr<TestDatabase> m_owned;
    QString m_database;
    QStringList m_extraArguments;
    QString m_logRules;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_chatPort = 0;
    quint16 m_httpPort = 0;
};
