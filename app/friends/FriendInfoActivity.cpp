/*
 * Shows one contact and fits the two buttons to the record. init reads the record from param into
 * m_contact, and the static nameLine, canMessage and canDelete decide what appears; sendMessage
 * and deleteFriend repeat the checks before acting. A message leaves this page for the chat, while
 * a deletion keeps the page open and refreshes the contacts.
 */
#include "FriendInfoActivity.h"

#include "chat/ChatActivity.h"
#include "contacts/PhoneFragment.h"
#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"
#include "widgets/AvatarUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kCardHeight = 0.12;
constexpr double kAvatar = 0.14;
} // namespace

FriendInfoActivity::FriendInfoActivity() {
    MiUI *card = addUI(1, kCardHeight, Palette::White);
    card->setLocationY(Metrics::TitleBarHeight + 0.02);
    _avatar = card->addChild(new AvatarUI(kAvatar));
    _avatar->setLocationX(0.04);
    _avatar->setVerticalCenter();
    _name = Styles::text(card, QString(), {0.05, Palette::Text});
    // Left margin, avatar and gap add up to 0.04 + 0.14 + 0.04 = 0.22.
    _name->setLocationX(0.04 + kAvatar + 0.04);

    _message = Styles::button(this, QStringLiteral("发消息"));
    _message->setBelow(card, 0.05);
    _message->clickFunc = [this](MiEvent &) { sendMessage(); };
    _delete = Styles::button(this, QStringLiteral("删除好友"), Styles::DangerButton);
    _delete->setBelow(_message, 0.025);
    _delete->clickFunc = [this](MiEvent &) { deleteFriend(); };
}

QString FriendInfoActivity::nameLine(const FriendInfoParam &contact) {
    if (contact.mobile().isEmpty())
        return contact.realname() + QStringLiteral("的家长");
    return contact.realname();
}

bool FriendInfoActivity::canMessage(const FriendInfoParam &contact) {
    return !contact.username().isEmpty();
}

// Whatever is not of type "class" can be deleted, which includes a record without a type.
bool FriendInfoActivity::canDelete(const FriendInfoParam &contact) {
    return !contact.isClassContact();
}

void FriendInfoActivity::init() {
    BaseActivity::init();
    m_contact = FriendInfoParam::fromParam(param);
    setTitle(m_contact.realname());
    _avatar->setName(m_contact.realname());
    _name->setText(nameLine(m_contact));
    _name->setVerticalCenter();
    _message->setVisible(canMessage(m_contact));
    // Without the message button the delete button takes its place.
    _delete->setY(canMessage(m_contact) ? _message->y() + _message->height() + Global::calH(0.025)
                                        : _message->y());
    _delete->setVisible(canDelete(m_contact));
    // A successful deletion leaves the button disabled, so the next opening has to enable it.
    _delete->setEnabled(true);
}

void FriendInfoActivity::sendMessage() {
    if (!canMessage(m_contact))
        return;
    // Built before finish(), so that opening the chat needs nothing more from this page.
    const ChatConversation chat =
        ChatConversation::oneToOne(m_contact.username(), m_contact.realname());
    finish();
    Global::openActivity<ChatActivity>(chat.toParam());
}

void FriendInfoActivity::deleteFriend() {
    if (!canDelete(m_contact) || !_delete->isEnabled())
        return;
    // Blocks a second request while one is under way. Within this opening, only an answer that is
    // not ok enables the button again, for another try.
    _delete->setEnabled(false);
    SocialApi::delFirendsCon(Session::current().user().mid, m_contact.mid())
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            if (!answer.ok()) {
                // Of the unsuccessful answers, only a refusal shows a message here.
                if (answer.refused())
                    Global::showMsg(answer.msgOr(QStringLiteral("删除好友失败")));
                _delete->setEnabled(true);
                return;
            }
            // getInstance may give null, in which case there is no contacts page to refresh.
            if (PhoneFragment *contacts = PhoneFragment::getInstance())
                contacts->init();
            // The page stays; there is nobody left to delete.
            _delete->setVisible(false);
        });
}
