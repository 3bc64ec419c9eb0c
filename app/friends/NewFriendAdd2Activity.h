#pragma once

#include "FriendRequestRow.h"

#include "shell/BaseActivity.h"

class MiButton;
class MiTextInput;

// Writes and sends the friend request to the member found. A request the platform refuses
// (the user, a friend already, a request waiting) says why and stays to be changed.
// Opened with the search result's FriendRequestRow.
class NewFriendAdd2Activity : public BaseActivity {
    Q_OBJECT
public:
    NewFriendAdd2Activity();
    void init() override;

    void send();

    MiTextInput *messageInput() const { return _message; }
    MiButton *sendButton() const { return _send; }

private:
    FriendRequestRow m_row;
    MiTextInput *_message = nullptr;
    MiButton *_send = nullptr;
};
