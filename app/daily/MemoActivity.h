#pragma once

#include "shell/BaseActivity.h"

#include <QJsonArray>

class MiListView;

// The user's memos, oldest at the top, drawn by the feed's row renderer; "+" writes a new one,
// a tap reads one on the text page.
class MemoActivity : public BaseActivity {
    Q_OBJECT
public:
    MemoActivity();

    void init() override;

    // Feed rows of kind "memo" from the stored memos, in stored order.
    static QJsonArray buildRows(const QJsonArray &memos);

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

private:
    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
