#pragma once

#include "toolkit/MiViewAdapter.h"

// The base of the white list rows with a grey line at their bottom (requests, groups,
// albums); the whole row stays the tap target.
class StripViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    // Fractions of the screen, as MiViewAdapter takes them.
    StripViewAdapter(double w, double h, QGraphicsItem *parent = nullptr);
};
