#pragma once

#include "Global.h"

#include "toolkit/MiLayout.h"

#include <QVariant>

// The base of every dialog: a page of the given size (screen fractions) without a background
// of its own, shown by Global::showDialog over the mask.
class BaseDialog : public MiLayout {
    Q_OBJECT
public:
    BaseDialog(double w, double h);

    // Receives the user's choice; kept between showings unless showDialog brings a new one.
    Global::SelectedFunc selectedFunc;
    // The parameter of the current showing.
    QVariant param;
    // Hangs from the right end of the title bar over a clear mask instead of centred.
    bool top = false;

    // Called by showDialog at every showing.
    virtual void init() {}
    // Closes this dialog (and the mask).
    void close();
};
