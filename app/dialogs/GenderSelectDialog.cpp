/*
 * Offers two fixed choices, whose order decides their positions.
 */
#include "GenderSelectDialog.h"

GenderSelectDialog::GenderSelectDialog()
    : SelectDialog({QStringLiteral("男"), QStringLiteral("女")}) {}
