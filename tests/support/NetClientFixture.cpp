#include "NetClientFixture.h"
#include "shell/Session.h"

#include "net/SocketAliveManager.h"
#include "net/socket/TcpSocket.h"
#include "shell/Global.h"

#include <QFile>

NetClientFixture::NetClientFixture(ServerFixture &server, quint16 chatPort)
    : m_server(server), m_profile(m_dir.path()),
      m_ini(m_dir.filePath(QStringLiteral("kidlark.ini"))) {
    QFile f(m_ini);
    if (f.open(QIODevice::WriteOnly)) {
        const QString base = server.baseUrl();
        const ServerOptions &o = server.options();
        f.write(QStringLiteral("[server]\n"
                               "domain=%1\n"
                               "api_key=%2\n"
                               "api_sms=%1/apisms/index/send\n"
                               "api_sms_key=%3\n"
                               "socket_uri=127.0.0.1\n"
                               "socket_port=%4\n"
                               "amf_gateway=%1/AMF.aspx\n"
                               "push_url=%1/api/device_tokens/\n"
                               "push_key=%5\n"
                               "push_secret=%6\n")
                    .arg(base, o.apiKey, o.smsKey,
                         QString::number(chatPort ? chatPort : server.server().chatPort()),
                         o.pushKey, o.pushSecret)
                    .toUtf8());
    }
    create();
}

NetClientFixture::~NetClientFixture() = default;

void NetClientFixture::create() {
    m_context.reset();
    m_context = std::make_unique<AppContext>(AppContext::Options{m_profile, m_ini});
    SocketAliveManager::setInterval(KeeperIntervalMs);
    TcpSocket::setConnectTimeout(2000);
}

void NetClientFixture::restartApp() {
    create();
}

QJsonObject NetClientFixture::login(const QString &account) {
    const QJsonObject user = m_server.login(account);
    Session::current().applyLogin(LoginUser::fromJson(user));
    return user;
}
