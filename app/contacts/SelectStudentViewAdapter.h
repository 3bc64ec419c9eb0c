#pragma once

#include "toolkit/MiViewAdapter.h"

class MiText;

// A row of chosen children: the child's name on a white strip with a light grey border.
class SelectStudentViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    SelectStudentViewAdapter();
    void setView(int position) override;

    MiText *nameText() const { return _name; }

private:
    MiText *_name = nullptr;
};
