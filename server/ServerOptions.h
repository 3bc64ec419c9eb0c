#pragma once

#include <QString>
#include <QStringList>

// How one platform server runs. The defaults are the build settings, so that the application
// built alongside finds the server where it expects it.
struct ServerOptions {
    QString dataDir; // SQLite file (unless database is set) and pictures; required
    // postgresql://USER@HOST:PORT/DB: the tables there instead of in dataDir, shared by every
    // node given the same address (and the same pictures folder).
    QString database;
    QString databasePassword; // never logged; also PGPASSWORD or ~/.pgpass
    QString host = QStringLiteral("127.0.0.1");
    quint16 httpPort = 18080; // 0 picks a free port
    quint16 chatPort = 3008;  // 0 picks a free port
    QString apiKey;
    QString smsKey;
    QString pushKey;
    QString pushSecret;
    QString versionText;
    QString demoPassword = QStringLiteral("123456"); // password of the demo accounts
    bool createDemoData = true;
    // HTTP connections: closed after this long without traffic; at most this many at a time
    // from one address; accepting retried this often while file handles run short.
    int httpIdleMs = 60 * 1000;
    int httpConnectionsPerAddress = 32;
    int httpRetryMs = 250;
    // Threads serving the chat sockets; -1 picks by the number of cores (what the command line
    // means without --chat-threads), 0 serves them in the caller's event loop (a server run
    // inside another program, as the tests run it beside the application, sees its events in
    // the order they happen).
    int chatThreads = 0;

    ServerOptions();

    // Parses "kidlark-server" arguments; on a bad argument returns false and sets error.
    bool parse(const QStringList &arguments, QString *error);
};
