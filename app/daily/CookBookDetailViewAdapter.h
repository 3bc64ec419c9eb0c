#pragma once

#include "toolkit/MiViewAdapter.h"

class MiText;

// One meal of a day: its title at the top left and its text wrapped under it.
class CookBookDetailViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    CookBookDetailViewAdapter();
    void setView(int position) override;

    MiText *titleText() const { return _title; }
    MiText *mealText() const { return _text; }

private:
    MiText *_title = nullptr;
    MiText *_text = nullptr;
};
