#include "CircleNumUI.h"

#include "toolkit/ToolkitContext.h"

CircleNumUI::CircleNumUI(double r, QGraphicsItem *parent) : MiUI(0, 0, Red, Red, 1, 0, 1, parent) {
    const qreal diameter = 2 * Mi::calH(r);
    setSize(diameter, diameter);
    // A corner as large as the square rounds it into a disc.
    setBorder(Red, 1, diameter);
}
