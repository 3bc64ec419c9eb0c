#pragma once

#include "FriendRequestRow.h"

#include "shell/BaseActivity.h"

class MiButton;
class MiText;

// The member a search by number found: name and number, and "添加到通讯录", which goes on
// to the request message. Opened with the search result's FriendRequestRow.
class NewFriendAdd1Activity : public BaseActivity {
    Q_OBJECT
public:
    NewFriendAdd1Activity();
    void init() override;

    // The name, a space and the number.
    static QString personLine(const FriendRequestRow &row);

    MiText *personText() const { return _person; }
    MiButton *addButton() const { return _add; }

private:
    FriendRequestRow m_row;
    MiText *_person = nullptr;
    MiButton *_add = nullptr;
};
