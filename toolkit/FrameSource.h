#pragma once

#include <QObject>
#include <QTimer>

// The per-frame signal (about 60 Hz). The timer only runs while something is connected to
// frame(), so an idle screen costs nothing. In manual mode no timer runs at all and step()
// emits one frame, which lets tests advance animations frame by frame.
class FrameSource : public QObject {
    Q_OBJECT
public:
    explicit FrameSource(QObject *parent = nullptr);

    int listenerCount() const { return m_listeners; }
    // True while something listens (and, outside manual mode, the timer runs).
    bool isRunning() const { return m_listeners > 0 && (m_manual || m_timer.isActive()); }
    bool isTimerActive() const { return m_timer.isActive(); }

    void setManual(bool manual);
    bool isManual() const { return m_manual; }
    void setInterval(int ms) { m_timer.setInterval(ms); }

    // Emits one frame if anything listens; returns whether it did.
    bool step();
    // Steps up to n frames, stopping early when the last listener has gone.
    int step(int n);

signals:
    void frame();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void updateTimer();

    QTimer m_timer;
    int m_listeners = 0;
    bool m_manual = false;
    bool m_recount = false;
};
