#include "ChatServer.h"
#include "DemoChat.h"
#include "EpollEventDispatcher.h"
#include "PlatformServer.h"
#include "ServerOptions.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    // With a thousand chat connections, a turn of Qt's own loop looks at every one of them.
    if (auto *dispatcher = new EpollEventDispatcher; dispatcher->isValid())
        QCoreApplication::setEventDispatcher(dispatcher);
    else
        delete dispatcher;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kidlark-server"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    ServerOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), &error)) {
        err << error << Qt::endl;
        return error.startsWith(QLatin1String("Usage")) ? 0 : 2;
    }

    PlatformServer server;
    if (!server.start(options)) {
        err << "kidlark-server: " << server.errorString() << Qt::endl;
        return 1;
    }
    const QStringList accounts = server.demoAccounts();
    if (!accounts.isEmpty()) {
        DemoChat::keepWelcomeMessages(*server.chatServer());
        out << "Demo data created. Accounts (account / password):" << Qt::endl;
        for (const QString &line : accounts)
            out << "  " << line << Qt::endl;
    }
    out << "HTTP " << server.baseUrl() << "  chat port " << server.chatPort() << Qt::endl;
    out.flush();
    // Without its database a node only refuses; its supervisor starts it again.
    QObject::connect(&server, &PlatformServer::databaseLost, &app, [&] {
        err << "kidlark-server: lost the connection to the database, stopping" << Qt::endl;
        app.exit(3);
    });
    // A kill needs no clean-up: every answer is committed before it is sent.
    return app.exec();
}
