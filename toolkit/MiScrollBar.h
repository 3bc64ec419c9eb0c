#pragma once

#include <QGraphicsObject>

// The thin thumb at the right edge of a scroll view. It is drawn only while the content
// moves; clear() fades it out over half a second, driven by the frame source and the
// toolkit clock, so tests can step the fade frame by frame. It never takes a tap.
class MiScrollBar : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr int FadeMs = 500;

    explicit MiScrollBar(QGraphicsItem *parent = nullptr);
    ~MiScrollBar() override;

    bool verticalScrollEnabled = true;
    qreal contentWidth = 0;
    qreal contentHeight = 0;
    qreal parentWidth = 0;
    qreal parentHeight = 0;
    qreal paddingValue = 0; // calW(0.01)
    qreal lineStroke = 0;   // calW(0.01)

    // Draws the bar for the pane position scrollY; cancels a fade in progress.
    void update(qreal scrollY);
    // Fades out, then erases the drawing and restores full opacity.
    void clear();

    // What is drawn now: the thumb's top and length in pixels (empty when nothing is).
    bool isDrawn() const { return m_drawn; }
    qreal thumbTop() const { return m_thumbTop; }
    qreal thumbLength() const { return m_thumbLength; }
    bool isFading() const { return m_fading; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override; // empty: taps pass through
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

private:
    void onFadeFrame();
    void stopFade();
    void erase();

    bool m_drawn = false;
    qreal m_x = 0;
    qreal m_thumbTop = 0;
    qreal m_thumbLength = 0;
    bool m_fading = false;
    qint64 m_fadeStart = 0;
};
