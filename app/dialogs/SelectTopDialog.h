#pragma once

#include "SelectListDialog.h"

// A narrow drop-down list hanging from the right end of the title bar over a clear mask.
class SelectTopDialog : public SelectListDialog {
    Q_OBJECT
public:
    explicit SelectTopDialog(const QStringList &data = {});
};
