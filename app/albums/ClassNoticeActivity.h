#pragma once

#include "ClassListActivity.h"

#include <QList>

struct Notice;

// "班级通知": the class's notices, newest first; a row opens the notice's page. Teachers add
// notices from the title bar.
class ClassNoticeActivity : public ClassListActivity {
    Q_OBJECT
public:
    ClassNoticeActivity();
    void init() override;
    void load() override;

    // The feed's rows of kind "classnotice": title, text (cut by the row) and date.
    static QJsonArray buildRows(const QList<Notice> &notices);

protected:
    void add() override;
    void open(int position) override;
};
