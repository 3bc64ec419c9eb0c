#pragma once

#include "FriendInfoParam.h"

#include "shell/BaseActivity.h"

class AvatarUI;
class MiButton;
class MiText;

// A contact's page, opened from the contacts tab with the contact's record: "发消息" opens
// the chat with the contact, "删除好友" ends a friendship (class contacts cannot be deleted).
class FriendInfoActivity : public BaseActivity {
    Q_OBJECT
public:
    FriendInfoActivity();
    void init() override;

    // realname, or realname + "的家长" for a contact without a mobile number (a pupil's
    // parents listed under the pupil).
    static QString nameLine(const FriendInfoParam &contact);
    // A chat needs the contact's account: a pupil whose parents have none has nobody to
    // talk to.
    static bool canMessage(const FriendInfoParam &contact);
    static bool canDelete(const FriendInfoParam &contact);

    void sendMessage();
    void deleteFriend();

    MiText *nameText() const { return _name; }
    MiButton *messageButton() const { return _message; }
    MiButton *deleteButton() const { return _delete; }

private:
    FriendInfoParam m_contact;
    AvatarUI *_avatar = nullptr;
    MiText *_name = nullptr;
    MiButton *_message = nullptr;
    MiButton *_delete = nullptr;
};
