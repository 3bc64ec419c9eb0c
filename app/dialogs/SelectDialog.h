#pragma once

#include "SelectListDialog.h"

// A list of wide option rows centred on the screen over the dimming mask.
class SelectDialog : public SelectListDialog {
    Q_OBJECT
public:
    explicit SelectDialog(const QStringList &data = {});
};
