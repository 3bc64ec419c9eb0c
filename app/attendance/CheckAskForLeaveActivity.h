#pragma once

#include "shell/BaseActivity.h"

class MiListView;

// The class's leave requests, "请假记录", ten to a page; the page number stays from one
// opening to the next. Parents find the plus button that starts a request for a child.
class CheckAskForLeaveActivity : public BaseActivity {
    Q_OBJECT
public:
    CheckAskForLeaveActivity();
    void init() override;
    // Loads the current page again; notice is said once the rows are shown (an answer hides
    // any message shown before it).
    void reload(const QString &notice = QString());

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

signals:
    // An answer to a load has been applied (or refused, with its message shown).
    void loaded();

private:
    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
