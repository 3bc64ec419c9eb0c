/*
 * Builds the whole server from one set of options and takes it down again. start() opens the
 * database first, then creates the services that use it, then the HTTP front end and last the chat
 * server. Parts are given references or bare pointers to others, so stop() destroys the users
 * before what they use. Failures that start() detects go through fail(), which keeps the message
 * and clears what was already built.
 */
#include "PlatformServer.h"

#include "AccountActions.h"
#include "AmfGateway.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "AttendanceActions.h"
#include "ChatNodeBridge.h"
#include "ChatServer.h"
#include "ClassNewsActions.h"
#include "DailyActions.h"
#include "Database.h"
#include "DatabaseAddress.h"
#include "DatabaseChatDirectory.h"
#include "DatabaseError.h"
#include "DemoData.h"
#include "HttpFrontEnd.h"
#include "PictureStore.h"
#include "ServerLog.h"
#include "SmsService.h"
#include "SocialActions.h"
#include "WebPages.h"

#include <QDir>
#include <QHostAddress>

PlatformServer::PlatformServer(QObject *parent) : QObject(parent) {}

PlatformServer::~PlatformServer() {
    stop();
}

// stop() leaves m_error alone, so the message can still be read after the failed start.
bool PlatformServer::fail(const QString &message) {
    m_error = message;
    qCWarning(lcServer).noquote() << message;
    stop();
    return false;
}

QString PlatformServer::baseUrl() const {
    QString host = m_options.host;
    const QHostAddress address(host);
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any)
        host = QStringLiteral("127.0.0.1");
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QStringLiteral("[%1]").arg(host);
    return QStringLiteral("http://%1:%2").arg(host).arg(m_httpPort);
}

bool PlatformServer::start(const ServerOptions &options) {
    stop();
    m_options = options;
    m_error.clear();
    m_demoAccounts.clear();

    const QHostAddress address(options.host);
    if (address.isNull())
        return fail(QStringLiteral("not an IP address: %1").arg(options.host));

    m_db = std::make_unique<Database>();
    QString error;
    if (options.database.isEmpty()) {
        if (!m_db->open(options.dataDir, &error))
            return fail(QStringLiteral("cannot open the database: %1").arg(error));
    } else {
        std::optional<DatabaseAddress> address = DatabaseAddress::parse(options.database, &error);
        if (!address)
            return fail(error);
        // A password given on its own wins over one inside the address.
        if (!options.databasePassword.isEmpty())
            address->password = options.databasePassword;
        if (!m_db->open(*address, &error))
            return fail(
                QStringLiteral("cannot open the database %1: %2").arg(address->shown(), error));
        qCInfo(lcServer).noquote() << "database" << address->shown();
    }
    m_pictures = std::make_unique<PictureStore>(
        *m_db, QDir(options.dataDir).filePath(QStringLiteral("pictures")));
    m_context = std::make_unique<ApiContext>(*m_db, *m_pictures);
    m_context->setSmsKey(options.smsKey);
    m_api = std::make_unique<ApiDispatcher>(*m_context, options.apiKey);
    AccountActions::registerAll(*m_api);
    DailyActions::registerAll(*m_api);
    ClassNewsActions::registerAll(*m_api);
    AttendanceActions::registerAll(*m_api);
    SocialActions::registerAll(*m_api);
    m_sms = std::make_unique<SmsService>(*m_db, options.smsKey);
    m_pages = std::make_unique<WebPages>(*m_context);

    if (options.createDemoData) {
        // Done before this server opens a port, so none of its requests can meet half-made demo
        // data.
        try {
            DemoData demo(*m_db, *m_pictures, options.demoPassword);
            if (!demo.createIfMissing())
                return fail(QStringLiteral("cannot create the demo data"));
            m_demoAccounts = demo.accounts();
        } catch (const DatabaseError &e) {
            return fail(QStringLiteral("cannot create the demo data: %1").arg(e.what()));
        }
    }

    m_amf = std::make_unique<AmfGateway>(m_db->connection());
    m_http = std::make_unique<HttpFrontEnd>(*m_context, *m_api, *m_sms, *m_pages, m_options);
    // The lambda keeps a bare pointer, so m_http must be destroyed before m_amf, as stop() does.
    m_http->setAmfHandler(
        [amf = m_amf.get()](const QByteArray &body) { return amf->handle(body); });
    m_httpPort = m_http->listen(address, options.httpPort);
    if (m_httpPort == 0)
        return fail(QStringLiteral("cannot listen for HTTP on %1:%2")
                        .arg(options.host)
                        .arg(options.httpPort));
    // Possible only now, because the URL contains the port that listen() returned.
    m_context->setBaseUrl(baseUrl());

    m_directory = std::make_unique<DatabaseChatDirectory>(*m_db, m_context->sessions());
    m_chat = std::make_unique<ChatServer>(*m_directory, m_db->connection());
    if (options.chatThreads >= 0)
        m_chat->setIoThreads(options.chatThreads);
    if (m_db->isPostgres()) {
        // Other nodes may serve the receivers.
        m_bridge = std::make_unique<ChatNodeBridge>(m_db->connection());
        if (!m_bridge->isListening())
            return fail(QStringLiteral("cannot listen for the other nodes' messages"));
        // Set before the chat server listens, because with an announcer each copy must be a row
        // from the first message on. The bare pointer needs the bridge to outlive the chat server,
        // which is why stop() resets m_chat first.
        m_chat->offlineStore().setAnnouncer(
            [bridge = m_bridge.get()](const QSqlDatabase &db,
                                      const QList<ChatNodeBridge::Copy> &copies) {
                return bridge->announce(db, copies);
            });
        connect(m_bridge.get(), &ChatNodeBridge::announced, m_chat.get(),
                &ChatServer::deliverAnnounced);
        connect(m_bridge.get(), &ChatNodeBridge::resumed, m_chat.get(),
                &ChatServer::deliverKeptToAll);
        connect(m_bridge.get(), &ChatNodeBridge::databaseLost, this, &PlatformServer::databaseLost);
    }
    // Opened last, when the announcer and the signal connections are in place.
    if (!m_chat->listen(address, options.chatPort))
        return fail(QStringLiteral("cannot listen for chat on %1:%2")
                        .arg(options.host)
                        .arg(options.chatPort));
    m_chatPort = m_chat->port();

    m_running = true;
    return true;
}

// Also runs from the destructor and after a start that ended halfway; resetting an empty pointer
// does nothing, so a second call changes nothing.
void PlatformServer::stop() {
    m_running = false;
    m_chat.reset();
    m_bridge.reset();
    m_directory.reset();
    m_http.reset();
    m_amf.reset();
    m_pages.reset();
    m_sms.reset();
    m_api.reset();
    m_context.reset();
    m_pictures.reset();
    m_db.reset();
    m_httpPort = 0;
    m_chatPort = 0;
}

// Null while there is no context; the pointer is valid only until the next stop(), which start()
// calls too.
LoginThrottle *PlatformServer::loginThrottle() const {
    return m_context ? &m_context->loginThrottle() : nullptr;
}

HttpListener *PlatformServer::httpListener() const {
    return m_http ? &m_http->listener() : nullptr;
}

int PlatformServer::actionCount() const {
    return m_api ? m_api->actionCount() : 0;
}
