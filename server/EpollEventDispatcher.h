#pragma once

#include <QAbstractEventDispatcher>
#include <QHash>
#include <QList>

#include <atomic>
#include <vector>

class QSocketNotifier;

// The server's main event loop on Linux epoll: a turn costs what is ready, not what is
// registered. Qt's own loops look at every socket of a thousand connections on every turn.
// Timers are kept precise whatever their type; posted events are sent on every turn.
class EpollEventDispatcher : public QAbstractEventDispatcher {
public:
    explicit EpollEventDispatcher(QObject *parent = nullptr);
    ~EpollEventDispatcher() override;

    // False when epoll is not available; the dispatcher must not be used then.
    bool isValid() const { return m_epoll >= 0 && m_wake >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    struct Notifiers {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        QSocketNotifier *exception = nullptr;
    };
    struct Timer {
        int id;
        qint64 interval; // ms
        Qt::TimerType type;
        QObject *object;
        qint64 due;          // ns on the monotonic clock
        bool active = false; // its event is being handled
    };

    void updateEpoll(int fd, bool added);
    // Sends the timer events that are due; how many.
    int activateTimers();
    // ms until the next timer is due, -1 without timers.
    int timeToNextTimer() const;
    void drainWake();

    int m_epoll = -1;
    int m_wake = -1; // eventfd
    std::atomic<bool> m_interrupted{false};
    QHash<int, Notifiers> m_notifiers;
    std::vector<Timer> m_timers;
};
