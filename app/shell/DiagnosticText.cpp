/*
 * Draws text over a white box with a black border, in a size set by fill.
 */
#include "DiagnosticText.h"

#include <QPainter>
#include <QTextDocument>

DiagnosticText::DiagnosticText() {
    setTextInteractionFlags(Qt::NoTextInteraction);
    setDefaultTextColor(Qt::black);
    setTextWidth(m_box.width());
}

void DiagnosticText::fill(qreal width, qreal height) {
    // Has to come before m_box changes, because boundingRect depends on it and the scene must
    // learn of the old area first.
    prepareGeometryChange();
    m_box = {width, height};
    document()->setDefaultTextOption(QTextOption(Qt::AlignLeft));
    setTextWidth(width); // wraps at word boundaries, then anywhere
}

QRectF DiagnosticText::boundingRect() const {
    // Text that outgrows the box is included, or its overflow would not be repainted properly.
    return QRectF(QPointF(0, 0), m_box).united(QGraphicsTextItem::boundingRect());
}

void DiagnosticText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                           QWidget *widget) {
    painter->fillRect(QRectF(QPointF(0, 0), m_box), Qt::white);
    painter->setPen(QPen(Qt::black, 1));
    // Half a pixel in, so the one-pixel pen stays inside: a box 100 wide gets its side lines at
    // 0.5 and 99.5.
    painter->drawRect(QRectF(QPointF(0.5, 0.5), m_box - QSizeF(1, 1)));
    QGraphicsTextItem::paint(painter, option, widget);
}
