/*
 * Emits frame() from a timer that is started and stopped by counting connections. Qt calls
 * connectNotify() and disconnectNotify() as listeners come and go; both adjust m_listeners and
 * pass through updateTimer(), as setManual() does. Timer ticks and manual calls share step().
 */
#include "FrameSource.h"

#include <QMetaMethod>

FrameSource::FrameSource(QObject *parent) : QObject(parent) {
    m_timer.setInterval(16);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void FrameSource::setManual(bool manual) {
    m_manual = manual;
    updateTimer();
}

bool FrameSource::step() {
    if (m_recount) {
        // Cleared before counting, so one wildcard disconnect costs one recount. It may find no
        // listeners, which stops the timer here and emits nothing.
        m_recount = false;
        m_listeners = receivers(SIGNAL(frame()));
        updateTimer();
    }
    if (m_listeners <= 0)
        return false;
    emit frame();
    return true;
}

int FrameSource::step(int n) {
    int done = 0;
    while (done < n && step())
        ++done;
    return done;
}

void FrameSource::connectNotify(const QMetaMethod &signal) {
    if (signal != QMetaMethod::fromSignal(&FrameSource::frame))
        return;
    ++m_listeners;
    updateTimer();
}

void FrameSource::disconnectNotify(const QMetaMethod &signal) {
    // An invalid method means a wildcard disconnect; the count is then taken again before the
    // next frame (the connection lists cannot be read from inside this call).
    if (!signal.isValid()) {
        m_recount = true;
        return;
    }
    if (signal != QMetaMethod::fromSignal(&FrameSource::frame))
        return;
    m_listeners = qMax(0, m_listeners - 1);
    updateTimer();
}

void FrameSource::updateTimer() {
    const bool want = m_listeners > 0 && !m_manual;
    // A running timer is left alone, because start() would begin its interval again and delay the
    // next frame.
    if (want && !m_timer.isActive())
        m_timer.start();
    else if (!want && m_timer.isActive())
        m_timer.stop();
}
