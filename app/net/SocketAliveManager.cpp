/*
 * A timer restarts the chat connection whenever it is found down. The state lives in one
 * KeeperState per application context, so the static methods and the current manager see the same
 * connecting flag, interval and running pointer.
 */
#include "SocketAliveManager.h"

#include "ChatSocket.h"

#include "shell/AppConfig.h"
#include "shell/AppContext.h"
#include "shell/Debug.h"

#include <QPointer>
#include <memory>

namespace {

struct KeeperState {
    bool connecting = false;
    int intervalMs = SocketAliveManager::DefaultIntervalMs;
    QPointer<SocketAliveManager> running;
    std::unique_ptr<SocketAliveManager> owned;
};

KeeperState &keeper() {
    return AppContext::get<KeeperState>();
}

} // namespace

SocketAliveManager::SocketAliveManager(QObject *parent) : QObject(parent) {
    KeeperState &k = keeper();
    if (k.running)
        k.running->m_timer.stop();
    // The older manager's timer is already stopped, so two managers never tick side by side.
    k.running = this;
    QObject::connect(&m_timer, &QTimer::timeout, this, &SocketAliveManager::tick);
    m_timer.start(k.intervalMs);
}

SocketAliveManager::~SocketAliveManager() = default;

SocketAliveManager *SocketAliveManager::start() {
    // The new manager is built first and takes over as the running one; the assignment to owned
    // then destroys its predecessor.
    auto fresh = std::make_unique<SocketAliveManager>();
    KeeperState &k = keeper();
    k.owned = std::move(fresh);
    return k.owned.get();
}

void SocketAliveManager::stop() {
    KeeperState &k = keeper();
    if (k.running)
        k.running->m_timer.stop();
    k.running = nullptr;
    ChatSocket::setDown(false);
}

SocketAliveManager *SocketAliveManager::running() {
    return keeper().running;
}

bool SocketAliveManager::connecting() {
    return keeper().connecting;
}

void SocketAliveManager::setConnecting(bool value) {
    keeper().connecting = value;
}

void SocketAliveManager::setInterval(int msecs) {
    keeper().intervalMs = msecs;
}

int SocketAliveManager::interval() {
    return keeper().intervalMs;
}

void SocketAliveManager::tick() {
    emit ticked();
    if (ChatSocket::connected() || connecting())
        return;
    Debug::out(QStringLiteral("连接服务器中..."));
    // Raised before connecting, so later ticks return early while it stays set: at 5000 ms, an
    // attempt lasting 12 seconds sees two ticks pass without a second attempt.
    setConnecting(true);
    emit attempting();
    ChatSocket::connect(AppConfig::current().socketUri, quint16(AppConfig::current().socketPort));
}
