/*
 * Builds a page without background and leaves closing to Global.
 */
#include "BaseDialog.h"

BaseDialog::BaseDialog(double w, double h) : MiLayout(w, h, Palette::None) {}

void BaseDialog::close() {
    Global::closeDialog();
}
