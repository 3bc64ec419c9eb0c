#pragma once

#include "ClassListActivity.h"
#include "ClassPhotoParam.h"

// The class's photo albums, newest first; a row opens the album. Teachers create albums from
// the title bar.
class ClassPhotoActivity : public ClassListActivity {
    Q_OBJECT
public:
    ClassPhotoActivity();
    void init() override;
    void load() override;

protected:
    void add() override;
    void open(int position) override;
};
