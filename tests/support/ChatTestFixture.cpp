/*
 * Builds the surroundings of a chat test in a fixed order: the server, a client configuration that
 * names its addresses, the application reading that configuration, and the log-in. start() has to
 * succeed before anything else is used, since the later steps need the application and the user
 * record it leaves. The connecting methods then wait on the server's own signal, so a test goes on
 * only when the server has accepted the log-in.
 */
#include "ChatTestFixture.h"
#include "shell/Session.h"

#include "ChatPeer.h"

#include "chat/ChatActivity.h"
#include "net/ChatSocket.h"
#include "server/ChatServer.h"
#include "shell/DataManager.h"
#include "shell/Global.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

ChatTestFixture::ChatTestFixture() = default;

// The application goes first, so that it never runs against a stopped server.
ChatTestFixture::~ChatTestFixture() {
    m_app.reset();
    m_server.stop();
}

bool ChatTestFixture::start(const QString &account) {
    if (!m_server.start())
        return false;
    const QString ini = m_server.writeClientConfig(m_files.path());
    AppFixture::Config config;
    config.configFile = ini;
    m_app = std::make_unique<AppFixture>(config);
    // The fakes go into the live application object, so this has to follow the creation of
    // AppFixture.
    pictures = FakePictureSource::install();
    if (!m_app->startUp())
        return false;
    user = m_server.loginToSession(account);
    return !user.isEmpty();
}

bool ChatTestFixture::connectChat() {
    // The spy has to exist before the connection starts; wait() then runs the event loop for up to
    // five seconds.
    QSignalSpy loggedIn(m_server.server().chatServer(), &ChatServer::loggedIn);
    ChatSocket::connect(Global::SOCKET_URI(), quint16(Global::SOCKET_PORT()));
    return loggedIn.wait(5000) && ChatSocket::connected();
}

bool ChatTestFixture::connectPeer(ChatPeer &peer) {
    QSignalSpy loggedIn(m_server.server().chatServer(), &ChatServer::loggedIn);
    // The peer sends its token as soon as it is connected, so it is set before connectTo().
    peer.setToken(m_server.tokenOf(peer.account()));
    peer.connectTo(QStringLiteral("127.0.0.1"), m_server.server().chatPort());
    return loggedIn.wait(5000);
}

ChatActivity *ChatTestFixture::chat() const {
    return ChatActivity::getInstance();
}

void ChatTestFixture::openOneToOne(const QString &username, const QString &title) {
    Global::openActivity<ChatActivity>(QVariantMap{{QStringLiteral("title"), title},
                                                   {QStringLiteral("isGroup"), false},
                                                   {QStringLiteral("username"), username}});
}

void ChatTestFixture::openGroup(int fid, const QString &type, const QString &name) {
    Global::openActivity<ChatActivity>(
        QVariantMap{{QStringLiteral("title"), QStringLiteral("(群聊)") + name},
                    {QStringLiteral("isGroup"), true},
                    {QStringLiteral("fid"), fid},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("realname"), name}});
}

QJsonObject ChatTestFixture::classGroup() {
    // The mid goes through QVariant because toString() on a JSON number would give an empty
    // string. A missing level in the answer ends as an empty object.
    const QJsonObject answer = m_server.postAs(
        user.value(QStringLiteral("user")).toString(), QStringLiteral("getClubList1"),
        {{QStringLiteral("mid"), user.value(QStringLiteral("mid")).toVariant().toString()}});
    return answer.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("class"))
        .toArray()
        .first()
        .toObject();
}

QString ChatTestFixture::pictureFile(QSize size, QColor color, const QString &name) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // The file lies in the fixture's temporary directory and disappears with it; a repeated name
    // overwrites the earlier picture.
    const QString path = m_files.filePath(name + QStringLiteral(".png"));
    image.save(path, "PNG");
    return path;
}
