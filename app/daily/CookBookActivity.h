#pragma once

#include "shell/BaseActivity.h"

class MiListView;

// The school's cookbooks, a page at a time, newest first; a tap opens the week.
class CookBookActivity : public BaseActivity {
    Q_OBJECT
public:
    CookBookActivity();

    void init() override;

    MiListView *listView() const { return _list; }

signals:
    // A page has been shown.
    void loaded();

private:
    void load();

    MiListView *_list = nullptr;
};
