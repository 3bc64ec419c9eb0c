#pragma once

#include "widgets/StripViewAdapter.h"

class AvatarUI;
class MiText;

// One group of the group list: its title, beside a disc that tells class groups from the
// users' own.
class GroupViewAdapter : public StripViewAdapter {
    Q_OBJECT
public:
    GroupViewAdapter();
    void setView(int position) override;

    MiText *titleText() const { return m_title; }

private:
    AvatarUI *m_badge = nullptr;
    MiText *m_title = nullptr;
};
