/*
 * Hands six fixed relations to SelectDialog; the reported position follows this order.
 */
#include "OtherConcatDialog.h"

OtherConcatDialog::OtherConcatDialog()
    : SelectDialog({QStringLiteral("父亲"), QStringLiteral("母亲"), QStringLiteral("爷爷"),
                    QStringLiteral("奶奶"), QStringLiteral("外公"), QStringLiteral("外婆")}) {}
