#pragma once

#include "shell/BaseActivity.h"

class MiListView;

// The clock-in records of the user's children (a teacher's: the class's), "打卡信息", ten to
// a page from page 1 at every opening. Each load remembers how many there are, which clears
// the unread badge of the messages tab.
class CardInfoActivity : public BaseActivity {
    Q_OBJECT
public:
    CardInfoActivity();
    void init() override;
    void load();

    MiListView *listView() const { return _list; }

signals:
    // An answer to a load has been applied (or refused, with its message shown).
    void loaded();

private:
    MiListView *_list = nullptr;
};
