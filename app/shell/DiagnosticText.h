#pragma once

#include <QGraphicsTextItem>

// The plain bordered text area start-up keeps on screen when it fails, showing why.
class DiagnosticText : public QGraphicsTextItem {
public:
    DiagnosticText();

    // Multi-line, word-wrapped, the given size in pixels.
    void fill(qreal width, qreal height);
    QSizeF boxSize() const { return m_box; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF m_box{100, 100};
};
