/*
 * Lets the user tick contacts, then acts on them according to m_param.type: adds them to a group,
 * or sends them an album as a chat message. init() reads the param and sets the matching filter,
 * chosen() collects the ticked contacts, and confirm() sorts them into the lists its call takes.
 * The group path stays open until the platform answers; the album path closes at once.
 */
#include "SelectFriendActivity.h"

#include "GroupDetailActivity.h"

#include "albums/AlbumShare.h"
#include "chat/ChatActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneUI.h"
#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Session.h"
#include "shell/Styles.h"

SelectFriendActivity::SelectFriendActivity() {
    _phone = addChild(new PhoneUI(false, 2, true));
    _phone->setLocationY(Metrics::TitleBarHeight);
    _confirm = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_ok_fff"));
    _confirm->setName(QStringLiteral("confirm"));
    _confirm->clickFunc = [this](MiEvent &) { confirm(); };
}

void SelectFriendActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("选择好友"));
    m_param = SelectFriendParam::fromParam(param);
    m_sending = false;
    // An album goes by chat: a contact without an account could not receive it.
    if (m_param.type == SelectFriendParam::AddToGroup)
        _phone->recordFilter = nullptr;
    else
        _phone->recordFilter = [](const QJsonObject &record) {
            return !JsonFields::text(record, "username").isEmpty();
        };
    // Comes after the filter is set, so that the list can be built with it. Both branches assign
    // the filter, so one from an earlier album does not hide contacts when adding to a group.
    _phone->init();
}

SelectFriendActivity::GroupAddition
SelectFriendActivity::groupAddition(const QList<QJsonObject> &chosen) {
    GroupAddition addition;
    for (const QJsonObject &contact : chosen) {
        const int mid = JsonFields::integer(contact, "mid");
        // A contact with an account goes by its mid, any other by its three number fields, blank
        // ones included: mids 7 and 0 give one fid and three mobiles.
        if (mid > 0) {
            addition.fids << mid;
            continue;
        }
        addition.mobiles << JsonFields::text(contact, "mobile1")
                         << JsonFields::text(contact, "mobile2")
                         << JsonFields::text(contact, "mobile3");
    }
    return addition;
}

// The two lists run in parallel: the same index in both is the same contact, so an entry must go
// into both or neither.
SelectFriendActivity::Receivers SelectFriendActivity::receivers(const QList<QJsonObject> &chosen) {
    Receivers r;
    for (const QJsonObject &contact : chosen) {
        r.usernames << JsonFields::text(contact, "username");
        r.names << JsonFields::text(contact, "realname");
    }
    return r;
}

QList<QJsonObject> SelectFriendActivity::chosen() const {
    QList<QJsonObject> list;
    // The ticks live in the cells, so the result follows the cells' order and is empty when none
    // is ticked.
    for (const PhoneCell2UI *cell : _phone->cells)
        if (cell->selected)
            list << cell->data;
    return list;
}

void SelectFriendActivity::confirm() {
    // A second tap while the group call is running would send the same members again.
    if (m_sending)
        return;
    if (m_param.type != SelectFriendParam::AddToGroup) {
        const Receivers to = receivers(chosen());
        const AlbumShare share{m_param.cover, m_param.id, m_param.cid, m_param.title};
        if (ChatActivity *chat = ChatActivity::getInstance())
            chat->sendPhotoMsg(share.text(), to.usernames, to.names);
        finish();
        if (!to.usernames.isEmpty())
            Global::showMsg(QStringLiteral("已发送给好友"));
        return;
    }
    const GroupAddition members = groupAddition(chosen());
    const int groupId = m_param.id;
    m_sending = true;
    SocialApi::setClubCon(Session::current().user().mid, members.fids, groupId, members.mobiles)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Cleared on each answer handled here, so that after a failed call the page, still
            // open, can be confirmed again.
            m_sending = false;
            if (answer.failed())
                return;
            if (answer.ok()) {
                // The group page may show the member list from before the addition, so it loads
                // the members again.
                if (GroupDetailActivity *group = GroupDetailActivity::getInstance())
                    group->reload();
            } else {
                Global::showMsg(answer.msgOr(QStringLiteral("添加成员失败")));
            }
            // A refusal closes the page too, once its message is shown; only a failed call keeps
            // it open.
            finish();
        });
}
