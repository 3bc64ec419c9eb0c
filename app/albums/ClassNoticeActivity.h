#pragma once

#include "shell/BaseActivity.h"

#include <QJsonArray>
#include <QList>

struct Notice;
class MiListView;

// "班级通知": the class's notices, ten to a page, newest first; a row opens the notice's
// page. Teachers add notices from the title bar.
class ClassNoticeActivity : public BaseActivity {
    Q_OBJECT
public:
    ClassNoticeActivity();
    void init() override;
    void load();

    // The feed's rows of kind "classnotice": title, text (cut by the row) and date.
    static QJsonArray buildRows(const QList<Notice> &notices);

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

private:
    void open(int position);

    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
