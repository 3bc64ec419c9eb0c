/*
 * Computes a position from the element's size and its parent's, then applies it through the
 * virtual placeX and placeY, which subclasses can override. Offsets given as fractions are
 * converted by Mi::calW and Mi::calH. The parent and the size must be settled before a centring or
 * edge call, since each result is computed once.
 */
#include "MiPlaceable.h"

#include "MiUI.h"
#include "ToolkitContext.h"

#include <QGraphicsItem>

qreal MiPlaceable::widthOf(const QGraphicsItem *item) {
    if (!item)
        return 0;
    if (auto *p = dynamic_cast<const MiPlaceable *>(item))
        return p->width();
    return item->boundingRect().width();
}

qreal MiPlaceable::heightOf(const QGraphicsItem *item) {
    if (!item)
        return 0;
    if (auto *p = dynamic_cast<const MiPlaceable *>(item))
        return p->height();
    return item->boundingRect().height();
}

// A null item, no parent, or a parent that is not a MiUI all fall back to the stage width.
qreal MiPlaceable::parentWidthOf(const QGraphicsItem *item) {
    if (auto *ui = dynamic_cast<const MiUI *>(item ? item->parentItem() : nullptr))
        return ui->width();
    return Mi::stageWidth();
}

qreal MiPlaceable::parentHeightOf(const QGraphicsItem *item) {
    if (auto *ui = dynamic_cast<const MiUI *>(item ? item->parentItem() : nullptr))
        return ui->height();
    return Mi::stageHeight();
}

void MiPlaceable::placeX(qreal x) {
    placedItem()->setX(x);
}
void MiPlaceable::placeY(qreal y) {
    placedItem()->setY(y);
}

void MiPlaceable::setHorizontalCenter() {
    placeX(parentWidthOf(placedItem()) / 2 - width() / 2);
}

void MiPlaceable::setVerticalCenter() {
    placeY(parentHeightOf(placedItem()) / 2 - height() / 2);
}

void MiPlaceable::setToParentBottom(double f) {
    placeY(parentHeightOf(placedItem()) - height() + Mi::calH(f));
}

// A negative f moves the element inwards: parent 400, width 100 and an offset of -20 pixels give x
// = 280.
void MiPlaceable::setToParentRight(double f) {
    placeX(parentWidthOf(placedItem()) - width() + Mi::calW(f));
}

void MiPlaceable::setLocation(double xf, double yf) {
    placeX(Mi::calW(xf));
    placeY(Mi::calH(yf));
}

void MiPlaceable::setLocationX(double xf) {
    placeX(Mi::calW(xf));
}
void MiPlaceable::setLocationY(double yf) {
    placeY(Mi::calH(yf));
}

void MiPlaceable::setBelow(const QGraphicsItem *other, double hf) {
    if (!other)
        return;
    placeY(other->y() + heightOf(other) + Mi::calH(hf));
}
