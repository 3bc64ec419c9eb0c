/*
 * Sets the row width to 0.8 and supplies the adapter for the rows.
 */
#include "SelectDialog.h"

#include "SelectDialogViewAdapter.h"

SelectDialog::SelectDialog(const QStringList &data)
    : SelectListDialog(data, 0.8, [] { return new SelectDialogViewAdapter(); }) {}
