#pragma once

#include "shell/BaseActivity.h"

class MiListView;
class MiText;

// One child of the per-child result: "…的出勤统计结果" over the child's absences.
class AbSenceResult2DetailActivity : public BaseActivity {
    Q_OBJECT
public:
    AbSenceResult2DetailActivity();
    void init() override;

    MiText *captionText() const;
    MiListView *listView() const { return _list; }

private:
    MiUI *_caption = nullptr;
    MiListView *_list = nullptr;
};
