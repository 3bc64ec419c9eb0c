#pragma once

#include <QObject>
#include <QTimer>

// Keeps the chat connection up while a user is logged in: on every tick, when the
// connection is down and no attempt is under way, it starts one. At most one manager runs.
class SocketAliveManager : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 5000;

    // Stops the running manager, if any, and starts this one's timer.
    explicit SocketAliveManager(QObject *parent = nullptr);
    ~SocketAliveManager() override;

    // A new manager owned by the application object (what a successful login does).
    static SocketAliveManager *start();
    // Stops the running manager; nothing connects until the next start().
    static void stop();
    static SocketAliveManager *running();

    // True from the start of a connection attempt until it connects or fails.
    static bool connecting();
    static void setConnecting(bool value);

    // The tick period for managers created from now on.
    static void setInterval(int msecs);
    static int interval();

    bool isActive() const { return m_timer.isActive(); }

signals:
    void ticked();
    // An attempt was started on this tick.
    void attempting();

private:
    void tick();

    QTimer m_timer;
};
