#pragma once

#include "SelectDialog.h"

// The kind of a leave request; the caller maps the position to its type code.
class AskForLeaveTypeDialog : public SelectDialog {
    Q_OBJECT
public:
    AskForLeaveTypeDialog();
};
