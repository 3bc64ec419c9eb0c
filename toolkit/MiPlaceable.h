#pragma once

#include <QtGlobal>

class QGraphicsItem;

// Placement helpers shared by every kind of element (boxes, labels, inputs). Each sets x or
// y once, in the parent's coordinates, against the parent's logical size when the parent is
// a MiUI and against the whole screen otherwise; nothing tracks later changes.
class MiPlaceable {
public:
    virtual ~MiPlaceable() = default;

    virtual qreal width() const = 0;
    virtual qreal height() const = 0;

    void setHorizontalCenter();
    void setVerticalCenter();
    void setToParentBottom(double f = 0);
    void setToParentRight(double f = 0);
    void setLocation(double xf, double yf);
    void setLocationX(double xf);
    void setLocationY(double yf);
    // y = other's y + other's height + calH(hf); x stays. Meant for siblings.
    void setBelow(const QGraphicsItem *other, double hf = 0);

    // Logical size of any display item: the element's own for toolkit elements, the drawn
    // bounds otherwise.
    static qreal widthOf(const QGraphicsItem *item);
    static qreal heightOf(const QGraphicsItem *item);
    static qreal parentWidthOf(const QGraphicsItem *item);
    static qreal parentHeightOf(const QGraphicsItem *item);

protected:
    virtual QGraphicsItem *placedItem() = 0;
    virtual void placeX(qreal x);
    virtual void placeY(qreal y);
};
