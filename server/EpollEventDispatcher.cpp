/*
 * Runs a Qt event loop on epoll. Socket notifiers are grouped by handle in m_notifiers, and
 * updateEpoll() turns each group into one epoll registration; timers sit in a plain vector that is
 * searched linearly. processEvents() sends posted events, waits for handles or the next timer,
 * then delivers socket events, due timers and newly posted events in that order. An eventfd in the
 * same epoll set lets wakeUp() end a wait. Handlers may change notifiers and timers while events
 * are being sent, so both are looked up afresh around each delivery.
 */
#include "EpollEventDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

// Monotonic time, so changing the system clock does not move timers.
qint64 nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Limits one turn, not the number of sockets: epoll is level-triggered here, so handles left over
// are reported by a later wait.
constexpr int kMaxEvents = 256;

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent), m_epoll(epoll_create1(EPOLL_CLOEXEC)),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // The eventfd is registered directly and has no entry in m_notifiers; processEvents()
    // recognises it by its number.
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = m_wake;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    }
}

EpollEventDispatcher::~EpollEventDispatcher() {
    if (m_wake >= 0)
        close(m_wake);
    if (m_epoll >= 0)
        close(m_epoll);
}

// Rebuilds the event mask from the notifiers left in the map, so callers change the map first. An
// empty mask removes both the epoll registration and the map entry.
void EpollEventDispatcher::updateEpoll(int fd, bool added) {
    const auto it = m_notifiers.constFind(fd);
    epoll_event ev{};
    ev.data.fd = fd;
    if (it != m_notifiers.cend()) {
        if (it->read)
            ev.events |= EPOLLIN;
        if (it->write)
            ev.events |= EPOLLOUT;
        if (it->exception)
            ev.events |= EPOLLPRI;
    }
    if (ev.events == 0) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        m_notifiers.remove(fd);
        return;
    }
    // The kernel forgets a handle when it is closed, and may still know one this map does not.
    if (epoll_ctl(m_epoll, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev) != 0) {
        // ENOENT means a change was asked for a handle the kernel no longer has, EEXIST an
        // addition of one it already has. The opposite operation then brings the two in line.
        if (errno == ENOENT)
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
        else if (errno == EEXIST)
            epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
    }
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier) {
    const int fd = int(notifier->socket());
    // Has to be asked before operator[] below, which inserts the missing entry.
    const bool added = !m_notifiers.contains(fd);
    Notifiers &n = m_notifiers[fd];
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        n.read = notifier;
        break;
    case QSocketNotifier::Write:
        n.write = notifier;
        break;
    case QSocketNotifier::Exception:
        n.exception = notifier;
        break;
    }
    updateEpoll(fd, added);
}

// Slots are compared by pointer, so removing an old notifier leaves alone another one that has
// taken its place on the same handle.
void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier) {
    const int fd = int(notifier->socket());
    const auto it = m_notifiers.find(fd);
    if (it == m_notifiers.end())
        return;
    if (it->read == notifier)
        it->read = nullptr;
    if (it->write == notifier)
        it->write = nullptr;
    if (it->exception == notifier)
        it->exception = nullptr;
    updateEpoll(fd, false);
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                         QObject *object) {
    m_timers.push_back(
        Timer{timerId, interval, timerType, object, nowNs() + interval * 1000000, false});
}

bool EpollEventDispatcher::unregisterTimer(int timerId) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [timerId](const Timer &t) { return t.id == timerId; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject *object) {
    const auto before = m_timers.size();
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [object](const Timer &t) { return t.object == object; }),
                   m_timers.end());
    return m_timers.size() != before;
}

QList<QAbstractEventDispatcher::TimerInfo>
EpollEventDispatcher::registeredTimers(QObject *object) const {
    QList<TimerInfo> out;
    for (const Timer &t : m_timers)
        if (t.object == object)
            out.append(TimerInfo(t.id, int(t.interval), t.type));
    return out;
}

// Rounds up to whole milliseconds: 1.2 ms left is reported as 2. An overdue timer gives 0 and an
// unknown id -1.
int EpollEventDispatcher::remainingTime(int timerId) {
    const qint64 now = nowNs();
    for (const Timer &t : m_timers)
        if (t.id == timerId)
            return int(std::clamp<qint64>((t.due - now + 999999) / 1000000, 0, INT_MAX));
    return -1;
}

// The eventfd adds up what is written, so several calls before the next drain cause a single
// wake-up.
void EpollEventDispatcher::wakeUp() {
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
}

void EpollEventDispatcher::interrupt() {
    m_interrupted = true;
    wakeUp();
}

// One read resets the counter to zero. If it were left set, epoll would report the handle on each
// turn and the loop would never sleep.
void EpollEventDispatcher::drainWake() {
    quint64 count = 0;
    [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
}

// Timers whose event is being handled are left out. activateTimers() skips them too, so counting
// one in a nested loop could give a timeout of 0 again and again.
int EpollEventDispatcher::timeToNextTimer() const {
    qint64 due = -1;
    for (const Timer &t : m_timers)
        if (!t.active && (due < 0 || t.due < due))
            due = t.due;
    if (due < 0)
        return -1;
    // Rounded up below, because waking a fraction of a millisecond early would find nothing due
    // and spin until the time came.
    const qint64 left = due - nowNs();
    // A timer weeks away would not fit epoll's int of milliseconds: wake in time for it.
    return left <= 0 ? 0 : int(std::min<qint64>((left + 999999) / 1000000, INT_MAX));
}

int EpollEventDispatcher::activateTimers() {
    const qint64 now = nowNs();
    // Ids, not positions: a timer event may start or stop timers.
    QList<int> due;
    for (const Timer &t : m_timers)
        if (!t.active && t.due <= now)
            due.append(t.id);
    int sent = 0;
    for (int id : std::as_const(due)) {
        // An earlier handler may have removed this timer, or a nested loop may be running it.
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [id](const Timer &t) { return t.id == id; });
        if (it == m_timers.end() || it->active)
            continue;
        // The next one keeps to the schedule unless the loop fell behind it.
        it->due += it->interval * 1000000;
        // With a 10 ms interval due at 100, handling it at 103 sets 110. Handling it at 135 finds
        // 110 already past and sets 145, so missed ticks are dropped rather than sent in a burst.
        if (it->due < now)
            it->due = now + it->interval * 1000000;
        // Keeps a nested event loop in the handler from sending the same timer again.
        it->active = true;
        QObject *object = it->object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++sent;
        // The handler may have added or erased timers, which invalidates the iterator, so the
        // timer is searched for again by id.
        it = std::find_if(m_timers.begin(), m_timers.end(),
                          [id](const Timer &t) { return t.id == id; });
        if (it != m_timers.end())
            it->active = false;
    }
    return sent;
}

// Returns whether a socket or timer event was sent; wake-ups and posted events do not count.
bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    m_interrupted = false;
    emit awake();
    QCoreApplication::sendPostedEvents();
    if (m_interrupted)
        return false;

    const bool wait = flags.testFlag(QEventLoop::WaitForMoreEvents);
    // Without WaitForMoreEvents the timeout stays 0 and epoll_wait only polls. With it, -1 waits
    // without limit when no timer is pending.
    int timeout = 0;
    if (wait) {
        timeout = timeToNextTimer();
        emit aboutToBlock();
    }
    epoll_event events[kMaxEvents];
    int ready = epoll_wait(m_epoll, events, kMaxEvents, timeout);
    // A failed wait, such as one interrupted by a signal, counts as no ready handles, and due
    // timers still run.
    if (ready < 0)
        ready = 0;
    if (wait)
        emit awake();

    int handled = 0;
    const bool sockets = !flags.testFlag(QEventLoop::ExcludeSocketNotifiers);
    for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == m_wake) {
            drainWake();
            continue;
        }
        // Skipped sockets stay ready in epoll and are reported again by a later turn.
        if (!sockets)
            continue;
        const quint32 what = events[i].events;
        // Looked up again before each: the one before may have closed or reused the handle.
        const auto activate = [&](QSocketNotifier *Notifiers::*which, bool fired) {
            if (!fired)
                return;
            const auto it = m_notifiers.constFind(fd);
            if (it == m_notifiers.cend() || !((*it).*which))
                return;
            QEvent event(QEvent::SockAct);
            QCoreApplication::sendEvent((*it).*which, &event);
            ++handled;
        };
        // The kernel reports errors and hang-ups even when they were not asked for. Passing them
        // to both the read and write notifiers lets whichever exists discover the failure.
        const bool failed = what & (EPOLLERR | EPOLLHUP);
        activate(&Notifiers::read, (what & EPOLLIN) || failed);
        activate(&Notifiers::write, (what & EPOLLOUT) || failed);
        activate(&Notifiers::exception, what & EPOLLPRI);
    }
    handled += activateTimers();
    // What the handlers posted goes before the next wait.
    QCoreApplication::sendPostedEvents();
    return handled > 0;
}
