/*
 * Supplies only the two picture names; MiToggle does the drawing, tapping and reporting.
 */
#pragma once

#include "MiToggle.h"

// An on/off switch.
class MiSwitch : public MiToggle {
    Q_OBJECT
public:
    MiSwitch(double w, double h, QGraphicsItem *parent = nullptr)
        : MiToggle(w, h, QStringLiteral("drawable_btn_off"), QStringLiteral("drawable_btn_on"),
                   parent) {}
};
