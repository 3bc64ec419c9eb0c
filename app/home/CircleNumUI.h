#pragma once

#include "toolkit/MiUI.h"

// The red disc under a badge number; r is its radius as a fraction of the screen height.
// The disc's bounding square starts at the element's origin.
class CircleNumUI : public MiUI {
    Q_OBJECT
public:
    static constexpr int Red = 0xFF0000;

    explicit CircleNumUI(double r, QGraphicsItem *parent = nullptr);
};
