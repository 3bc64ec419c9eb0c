#pragma once

#include "toolkit/MiViewAdapter.h"

class MiText;

// One cookbook of the list: its title, cut to 14 characters, and the date it was published.
class CookBookViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    static constexpr int MaxTitle = 14;

    CookBookViewAdapter();
    void setView(int position) override;

    static QString cutTitle(const QString &title);

    MiText *titleText() const { return _title; }
    MiText *dateText() const { return _date; }

private:
    MiText *_title = nullptr;
    MiText *_date = nullptr;
};
