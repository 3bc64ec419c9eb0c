/*
 * Draws a scroll thumb whose length and place follow the visible share of the content. The owner
 * sets the content and parent sizes, then calls update() as the pane moves and clear() when it
 * stops. A fade listens to the frame source until its time is up or update() cancels it.
 */
#include "MiScrollBar.h"

#include "FrameSource.h"
#include "ToolkitContext.h"

#include <QPainter>

MiScrollBar::MiScrollBar(QGraphicsItem *parent)
    : QGraphicsObject(parent), paddingValue(Mi::calW(0.01)), lineStroke(Mi::calW(0.01)) {
    setAcceptedMouseButtons(Qt::NoButton);
}

MiScrollBar::~MiScrollBar() {
    stopFade();
}

void MiScrollBar::update(qreal scrollY) {
    stopFade();
    setOpacity(1);
    const qreal H = parentHeight;
    const qreal C = contentHeight;
    const qreal p = paddingValue;
    // Content that fits needs no thumb, and leaving here also keeps C - H below from being zero.
    if (!verticalScrollEnabled || C <= H) {
        erase();
        return;
    }
    prepareGeometryChange();
    m_x = parentWidth - p;
    // With H 400, p 10 and C 1000 the thumb is 380 * 0.4 = 152 long; at scrollY -300 its top is
    // 0.5 * 228 + 10 = 124.
    qreal L = (H - 2 * p) * H / C;
    qreal T = (-scrollY / (C - H)) * (H - 2 * p - L) + p;
    // Pulled past an end: the thumb shrinks against that end.
    if (T < p) {
        L -= p - T;
        T = p;
    }
    if (T + L > H - p)
        L -= T + L - (H - p);
    m_thumbTop = T;
    m_thumbLength = qMax<qreal>(0, L);
    m_drawn = true;
    QGraphicsItem::update();
}

// The m_fading check keeps a repeated call from restarting the fade or connecting the frame slot
// twice.
void MiScrollBar::clear() {
    if (!m_drawn || m_fading)
        return;
    ToolkitContext &ctx = ToolkitContext::require();
    m_fading = true;
    m_fadeStart = ctx.now();
    connect(ctx.frames(), &FrameSource::frame, this, &MiScrollBar::onFadeFrame);
}

void MiScrollBar::onFadeFrame() {
    const qint64 elapsed = ToolkitContext::require().now() - m_fadeStart;
    if (elapsed >= FadeMs) {
        stopFade();
        erase();
        setOpacity(1);
        return;
    }
    setOpacity(1.0 - double(elapsed) / FadeMs);
}

void MiScrollBar::stopFade() {
    if (!m_fading)
        return;
    m_fading = false;
    // Uses current(), not require(), because the destructor also comes here and the context may be
    // gone.
    if (ToolkitContext *ctx = ToolkitContext::current())
        disconnect(ctx->frames(), &FrameSource::frame, this, &MiScrollBar::onFadeFrame);
}

void MiScrollBar::erase() {
    if (!m_drawn)
        return;
    // Must precede the change to m_drawn, which empties boundingRect(); the scene needs the old
    // area to repaint it.
    prepareGeometryChange();
    m_drawn = false;
    m_thumbTop = m_thumbLength = 0;
}

QRectF MiScrollBar::boundingRect() const {
    if (!m_drawn)
        return {};
    // Leaves one pixel beyond the stroke on each side for antialiasing.
    const qreal half = (lineStroke + 2) / 2;
    return QRectF(m_x - half, 0, 2 * half, parentHeight);
}

QPainterPath MiScrollBar::shape() const {
    return {};
}

void MiScrollBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
    if (!m_drawn)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The track is an invisible stroke; only the thumb shows.
    QPen pen(QColor(0x66, 0x66, 0x66), lineStroke, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(pen);
    painter->drawLine(QPointF(m_x, m_thumbTop), QPointF(m_x, m_thumbTop + m_thumbLength));
}
