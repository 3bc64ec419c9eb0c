/*
 * Taps on a row's parts go to innerItemClick through a copy, so the handler may reassign it.
 */
#include "MiViewAdapter.h"

MiViewAdapter::MiViewAdapter(double w, double h, QGraphicsItem *parent)
    : MiUI(w, h, Palette::HotZone, -1, 1, 0, 0, parent) {
    setButtonMode(true);
}

void MiViewAdapter::setView(int) {}

void MiViewAdapter::innerClick(MiEvent &e) {
    if (innerItemClick) {
        auto func = innerItemClick;
        func(e);
    }
}
