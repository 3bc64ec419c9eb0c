#include "StripViewAdapter.h"

StripViewAdapter::StripViewAdapter(double w, double h, QGraphicsItem *parent)
    : MiViewAdapter(w, h, parent) {
    // The base is an invisible target; this one is painted white.
    _bgAlpha = 1;
    setBackground(Palette::White);
    auto *line = addUI(1, 0, Palette::Border);
    line->setSize(width(), 1);
    line->update();
    line->setToParentBottom();
}
