#pragma once

#include "shell/BaseActivity.h"

#include <QJsonArray>

struct GroupLists;
class MiListView;

// "群聊": the user's class groups, then the groups of their own, each opening its page; the
// title bar's add button creates a group. Pulling the list down loads it again.
class GroupActivity : public BaseActivity {
    Q_OBJECT
public:
    GroupActivity();
    void init() override;
    void load();

    // The class groups, then the free ones, each {id, title, type}, in answer order.
    static QJsonArray rows(const GroupLists &groups);

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

private:
    void open(int position);

    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
