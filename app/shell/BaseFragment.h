#pragma once

#include "Metrics.h"

#include "toolkit/MiLayout.h"

// A tab page of the main frame: the space between the title bar and the bottom menu.
class BaseFragment : public MiLayout {
    Q_OBJECT
public:
    BaseFragment() : MiLayout(1, Metrics::FragmentHeight, Palette::Page) {}

    // Called by the main frame each time it opens.
    virtual void init() {}
};
