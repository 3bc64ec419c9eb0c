/*
 * Gives SelectDialog a single fixed option, reported as position 0.
 */
#include "SelectClassPhotoDialog.h"

SelectClassPhotoDialog::SelectClassPhotoDialog() : SelectDialog({QStringLiteral("新建相册")}) {}
