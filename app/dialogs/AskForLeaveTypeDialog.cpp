/*
 * The order of the labels fixes the positions that callers map to type codes.
 */
#include "AskForLeaveTypeDialog.h"

AskForLeaveTypeDialog::AskForLeaveTypeDialog()
    : SelectDialog({QStringLiteral("病假"), QStringLiteral("事假"), QStringLiteral("其他")}) {}
