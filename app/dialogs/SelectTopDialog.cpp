/*
 * Sets the row width to 0.5, supplies the adapter and turns on top.
 */
#include "SelectTopDialog.h"

#include "SelectTopDialogViewAdapter.h"

SelectTopDialog::SelectTopDialog(const QStringList &data)
    : SelectListDialog(data, 0.5, [] { return new SelectTopDialogViewAdapter(); }) {
    top = true;
}
