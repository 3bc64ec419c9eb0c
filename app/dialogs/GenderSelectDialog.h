#pragma once

#include "SelectDialog.h"

// The gender of a class member.
class GenderSelectDialog : public SelectDialog {
    Q_OBJECT
public:
    GenderSelectDialog();
};
