#pragma once

#include "MiUI.h"

// A full-screen page in the page colour: the base of screens, dialogs and tab pages.
class MiLayout : public MiUI {
    Q_OBJECT
public:
    explicit MiLayout(double w = 1, double h = 1, int bgColor = Palette::Page, int borderColor = -1,
                      int borderThickness = 1, double ellipse = 0, QGraphicsItem *parent = nullptr)
        : MiUI(w, h, bgColor, borderColor, borderThickness, ellipse, 1, parent) {}
};
