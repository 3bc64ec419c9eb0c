/*
 * Brings up server, application and login in a fixed order, giving up at the first step that
 * fails. start() runs the server, startApp() builds the application with its doubles, and
 * submitLogin() fills in the login screen and waits for the main frame; restartApp() and logIn()
 * enter that chain at later points. The lookup helpers walk the graphics items of the running
 * application.
 */
#include "ScreenFixture.h"

#include "ChatPeer.h"

#include "account/LoginActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneUI.h"
#include "device/RecordingTelephone.h"
#include "home/MainActivity.h"
#include "net/ChatSocket.h"
#include "net/SocketAliveManager.h"
#include "server/ChatServer.h"
#include "shell/BaseActivity.h"
#include "shell/LoadingUI.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/Stage.h"

#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int kStepTimeoutMs = 10000;
// Polls of the clock-in list would only add answers nobody waits for.
constexpr int kQuietPollMs = 60 * 60 * 1000;
} // namespace

ScreenFixture::ScreenFixture(const QString &account) : ScreenFixture(Options{.account = account}) {}

ScreenFixture::Options ScreenFixture::chatting(const QString &account) {
    Options o;
    o.account = account;
    // Passed as a hook because startApp() runs it before start-up, and so again on each restart.
    o.beforeStart = [] { SocketAliveManager::setInterval(100); };
    return o;
}

PhoneCell2UI *ScreenFixture::contactRow(const PhoneUI *phone, const QString &name,
                                        const QString &type) {
    for (PhoneCell2UI *cell : phone->cells)
        if (cell->nameText() == name && cell->data.value(QStringLiteral("type")).toString() == type)
            return cell;
    return nullptr;
}

ScreenFixture::ScreenFixture(Options options) : m_options(std::move(options)) {}

ScreenFixture::~ScreenFixture() {
    // The application goes first, so it does not run on against a stopped server.
    m_app.reset();
    m_server.stop();
}

bool ScreenFixture::start() {
    if (!m_server.start(m_options.server)) {
        qWarning("ScreenFixture: the platform server did not start");
        return false;
    }
    // What the test posts itself goes as the account it logged in.
    m_server.actAs(m_options.account);
    return startApp();
}

bool ScreenFixture::restartApp() {
    // Resetting here ends the old application before startApp() constructs the new one; the
    // assignment there would destroy it only afterwards.
    m_app.reset();
    return startApp();
}

bool ScreenFixture::startApp() {
    AppFixture::Config config;
    config.width = m_options.width;
    config.height = m_options.height;
    config.osDescription = m_options.osDescription;
    config.profileDir = m_dir.filePath(QStringLiteral("profile"));
    config.configFile = m_server.writeClientConfig(m_dir.path());
    m_app = std::make_unique<AppFixture>(config);
    // m_keys belongs to the fixture, so stored credentials survive a restart although the store
    // object is new.
    ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>(m_keys));
    MainActivity::setPollInterval(kQuietPollMs);
    pictures = FakePictureSource::install();
    // install() takes ownership; the raw pointer is for the test to look at and changes with each
    // start, so read it again after restartApp().
    telephone = new RecordingTelephone();
    Telephone::install(std::unique_ptr<Telephone>(telephone));
    // Last before start-up, so the hook can override the poll interval set above.
    if (m_options.beforeStart)
        m_options.beforeStart();
    if (!m_app->startUp()) {
        qWarning("ScreenFixture: start-up did not finish");
        return false;
    }

    return submitLogin(m_options.account, m_options.password);
}

bool ScreenFixture::logIn(const QString &account, const QString &password) {
    Global::closeAllActivities();
    Global::openActivity<LoginActivity>();
    return submitLogin(account, password);
}

bool ScreenFixture::submitLogin(const QString &account, const QString &password) {
    auto *login = Global::activity<LoginActivity>();
    QSignalSpy loggedIn(login, &LoginActivity::loggedIn);
    login->accountInput()->setText(account);
    login->passwordInput()->setText(password);
    m_app->tapOn(login->loginButton());
    // Success takes both the signal within 10 s and an opened main frame; the frame is looked up
    // only after the signal.
    if (!loggedIn.wait(kStepTimeoutMs) || !Global::activity<MainActivity>()->opened()) {
        qWarning("ScreenFixture: %s did not log in (%s)", qPrintable(account),
                 qPrintable(shownMessage()));
        return false;
    }
    return true;
}

const LoginUser &ScreenFixture::user() const {
    return Session::current().user();
}

MiUI *ScreenFixture::findNamed(const QGraphicsItem *root, const QString &name) {
    if (!root)
        return nullptr;
    for (QGraphicsItem *child : root->childItems()) {
        // Each child is tested before its own subtree, and plain graphics items are searched
        // through as well; root itself is not tested.
        if (auto *ui = dynamic_cast<MiUI *>(child); ui && ui->name() == name)
            return ui;
        if (MiUI *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

bool ScreenFixture::tapNamed(const QGraphicsItem *root, const QString &name) {
    MiUI *target = findNamed(root, name);
    if (!target)
        return false;
    tapOn(target);
    return true;
}

QString ScreenFixture::shownMessage() {
    LoadingUI *overlay = Global::loadingUI();
    // Text counts only while the overlay is on the stage, so what an earlier message left in the
    // label is not taken for a current one.
    if (!overlay || !Global::stage() || !Global::stage()->isOnDisplay(overlay))
        return QString();
    return overlay->label()->text();
}

BaseActivity *ScreenFixture::topScreen() {
    Stage *stage = Global::stage();
    if (!stage)
        return nullptr;
    const QList<QGraphicsItem *> items = stage->root()->childItems();
    // childItems() is in stacking order, so walking backwards meets the topmost visible screen
    // first. Only direct children of the stage root count.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (auto *screen = dynamic_cast<BaseActivity *>(*it); screen && screen->isVisible())
            return screen;
    return nullptr;
}

bool ScreenFixture::connectPeer(ChatPeer &peer) {
    // The spy exists before the connection is made; tokenOf() may first log the peer's account in
    // over HTTP.
    QSignalSpy loggedIn(m_server.server().chatServer(), &ChatServer::loggedIn);
    peer.setToken(m_server.tokenOf(peer.account()));
    peer.connectTo(QStringLiteral("127.0.0.1"), m_server.server().chatPort());
    return loggedIn.wait(5000);
}

bool ScreenFixture::waitForChat(int timeoutMs) {
    const QString account = user().user;
    // Both ends must agree: the client's own socket state and the server's view of this account.
    return QTest::qWaitFor(
        [this, account] {
            return ChatSocket::connected() && m_server.server().chatServer()->isOnline(account);
        },
        timeoutMs);
}
