#pragma once

#include "SelectTopDialog.h"

// The album browser's "more" menu: "发送给好友" or "取消".
class SelectPhotoToDialog : public SelectTopDialog {
    Q_OBJECT
public:
    enum Choice { SendToFriends = 0, Cancel = 1 };
    SelectPhotoToDialog();
};
