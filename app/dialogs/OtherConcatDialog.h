#pragma once

#include "SelectDialog.h"

// The relation of a member's further contact to the child.
class OtherConcatDialog : public SelectDialog {
    Q_OBJECT
public:
    OtherConcatDialog();
};
