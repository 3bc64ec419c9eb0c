#pragma once

#include "FrameSource.h"
#include "StageMetrics.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class Stage;

// Everything the toolkit keeps for one run: the screen metrics and pointer record, the stage,
// the downloaded-picture cache, the network access for downloads, the frame source and the
// millisecond clock. The application object owns one; toolkit tests create their own. The
// newest one is current() until it is destroyed, which restores the one before.
class ToolkitContext {
public:
    explicit ToolkitContext(int stageWidth = 640, int stageHeight = 960, bool iphone = false);
    ~ToolkitContext();
    ToolkitContext(const ToolkitContext &) = delete;
    ToolkitContext &operator=(const ToolkitContext &) = delete;

    static ToolkitContext *current();
    // current(), with a clear fatal message when no context exists.
    static ToolkitContext &require();

    StageMetrics &metrics() { return m_metrics; }
    const StageMetrics &metrics() const { return m_metrics; }

    Stage *stage() const { return m_stage; }
    void setStage(Stage *stage) { m_stage = stage; }

    // Process-wide cache of downloaded pictures by address; kept for the whole run.
    QHash<QString, QImage> &pictureCache() { return m_pictureCache; }
    // The fixed pictures as rendered so far, by name and size, and their own sizes: each is
    // rendered once per size (Drawable).
    QHash<QString, QImage> &drawableCache() { return m_drawableCache; }
    QHash<QString, QSize> &drawableSizes() { return m_drawableSizes; }

    QNetworkAccessManager *network();
    FrameSource *frames() { return &m_frames; }

    // Milliseconds of a monotonic clock; tests install their own.
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // "Heiti SC" on iPhones; elsewhere WenQuanYi Micro Hei when installed (it carries the
    // Chinese texts), else the platform's default family.
    QString fontFamily() const;

private:
    StageMetrics m_metrics;
    Stage *m_stage = nullptr;
    QHash<QString, QImage> m_pictureCache;
    QHash<QString, QImage> m_drawableCache;
    QHash<QString, QSize> m_drawableSizes;
    std::unique_ptr<QNetworkAccessManager> m_network;
    FrameSource m_frames;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
    mutable QString m_fontFamily;
    ToolkitContext *m_previous = nullptr;
};

// Shortcuts on the current context, for widget code.
namespace Mi {
inline StageMetrics &metrics() {
    return ToolkitContext::require().metrics();
}
inline double calW(double f) {
    return metrics().calW(f);
}
inline double calH(double f) {
    return metrics().calH(f);
}
inline int stageWidth() {
    return metrics().stageWidth;
}
inline int stageHeight() {
    return metrics().stageHeight;
}
inline bool isMove() {
    return metrics().isMove();
}
inline Stage *stage() {
    return ToolkitContext::require().stage();
}
} // namespace Mi
