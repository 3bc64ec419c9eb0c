#pragma once

#include "AbSenceResultDetailViewAdapter.h"

// One absence of a child: the entry as the server wrote it, and "请假".
class AbSenceResultDetail2ViewAdapter : public AbSenceResultDetailViewAdapter {
    Q_OBJECT
public:
    // A text as it is, a number in decimal, anything else as compact JSON.
    QString entryText(const QJsonValue &entry) const override;
};
