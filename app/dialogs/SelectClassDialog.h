#pragma once

#include "SelectDialog.h"

// The classes of the logged-in user, rebuilt from DataManager::classData at every showing
// as school title + class title; the position is an index into classData.
class SelectClassDialog : public SelectDialog {
    Q_OBJECT
public:
    SelectClassDialog();
    void init() override;
};
