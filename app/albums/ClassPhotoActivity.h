#pragma once

#include "ClassPhotoParam.h"

#include "shell/BaseActivity.h"

class MiListView;

// The class's photo albums, ten to a page, newest first; a row opens the album. Teachers
// create albums from the title bar.
class ClassPhotoActivity : public BaseActivity {
    Q_OBJECT
public:
    ClassPhotoActivity();
    void init() override;
    void load();

    MiListView *listView() const { return _list; }
    MiUI *addButton() const { return _add; }

private:
    void open(int position);

    MiListView *_list = nullptr;
    MiUI *_add = nullptr;
};
