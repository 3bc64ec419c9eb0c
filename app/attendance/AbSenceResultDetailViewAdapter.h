#pragma once

#include "toolkit/MiViewAdapter.h"

#include <QJsonValue>

class MiText;

// One absent child of a day: the name on the left, "请假" on the right. Rows do not react to
// taps. AbSenceResultDetail2ViewAdapter shows a child's absence entries the same way.
class AbSenceResultDetailViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    AbSenceResultDetailViewAdapter();
    void setView(int position) override;

    // What the row shows for an entry: the child's realname.
    virtual QString entryText(const QJsonValue &entry) const;

    MiText *entryLabel() const { return _entry; }

private:
    MiText *_entry = nullptr;
};
