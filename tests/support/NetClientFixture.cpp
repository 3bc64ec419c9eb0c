/*
 * Builds an AppContext from a temporary profile folder and a client INI written once in the
 * constructor; a restart reuses both.
 */
#include "NetClientFixture.h"
#include "shell/Session.h"

#include "net/SocketAliveManager.h"
#include "net/socket/TcpSocket.h"
#include "shell/Global.h"

NetClientFixture::NetClientFixture(ServerFixture &server, quint16 chatPort)
    : m_server(server), m_profile(m_dir.path()),
      m_ini(server.writeClientConfig(m_dir.path(), chatPort)) {
    create();
}

NetClientFixture::~NetClientFixture() = default;

void NetClientFixture::create() {
    // The old context is destroyed before the new one is constructed; the assignment alone would
    // let the two overlap.
    m_context.reset();
    m_context = std::make_unique<AppContext>(AppContext::Options{m_profile, m_ini});
    SocketAliveManager::setInterval(KeeperIntervalMs);
    TcpSocket::setConnectTimeout(2000);
}

void NetClientFixture::restartApp() {
    create();
}

QJsonObject NetClientFixture::login(const QString &account) {
    return m_server.loginToSession(account);
}
