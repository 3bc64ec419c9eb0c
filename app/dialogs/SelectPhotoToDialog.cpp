/*
 * The options must stay in the order of the Choice enum.
 */
#include "SelectPhotoToDialog.h"

SelectPhotoToDialog::SelectPhotoToDialog()
    : SelectTopDialog({QStringLiteral("发送给好友"), QStringLiteral("取消")}) {}
