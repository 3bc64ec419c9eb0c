#pragma once

#include "SelectDialog.h"

// Where a new album's pictures go: "新建相册" is the only choice.
class SelectClassPhotoDialog : public SelectDialog {
    Q_OBJECT
public:
    SelectClassPhotoDialog();
};
