#pragma once

#include <QProcess>
#include <QString>

// The real kidlark-server as a child process on free loopback ports, its data in a folder that
// outlives its runs, so that it can be killed (kill -9) and started again on the same data.
class ServerProcess {
public:
    explicit ServerProcess(const QString &dataDir);
    ~ServerProcess();

    // Starts and waits until it has printed its ports. maxFiles above 0 lowers the child's
    // limit of open file handles.
    bool start(int maxFiles = 0);
    // kill -9, and waits until it is gone.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    quint16 chatPort() const { return m_chatPort; }
    quint16 httpPort() const { return m_httpPort; }
    // What it has printed so far, standard output and error together.
    QString output();
    // The client's INI file in dir, its HTTP and chat addresses leading to this run; its path.
    QString writeClientConfig(const QString &dir) const;
    // A new session of a demo account, by a login over HTTP; "" when none was opened.
    QString tokenOf(const QString &account, const QString &password = QStringLiteral("123456"));

    static QString binary();

private:
    QString m_dataDir;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_chatPort = 0;
    quint16 m_httpPort = 0;
};
