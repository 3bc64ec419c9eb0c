#pragma once

#include "FriendRequestRow.h"

#include "net/api/ApiAnswer.h"
#include "shell/BaseActivity.h"

class MiButton;
class MiText;

// "新的朋友验证": a received request, with "通过验证" and "拒绝". Accepting marks the request
// and then makes the friendship; the screen stays until both have answered, so a failure
// can be read and tried again. Opened with the received request's FriendRequestRow.
class NewFriendAcceptActivity : public BaseActivity {
    Q_OBJECT
public:
    NewFriendAcceptActivity();
    void init() override;

    void accept();
    void refuse();

    MiText *nameText() const { return _name; }
    MiText *messageText() const { return _message; }
    MiButton *acceptButton() const { return _accept; }
    MiButton *refuseButton() const { return _refuse; }

private:
    // True on success; otherwise says why (a refusal) and lets the user try again.
    bool settled(const ApiAnswer<ApiDone> &answer);
    void befriend();
    void done();
    void setBusy(bool busy);

    FriendRequestRow m_row;
    // The request is marked accepted; what is left is the friendship.
    bool m_accepted = false;
    MiText *_name = nullptr;
    MiUI *_box = nullptr;
    MiText *_message = nullptr;
    MiButton *_accept = nullptr;
    MiButton *_refuse = nullptr;
};
