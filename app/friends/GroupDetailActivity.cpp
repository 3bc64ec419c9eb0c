/*
 * Shows a group's members as a scrolling grid, with the name row and two buttons stacked below.
 * init takes the group from param and calls reload, which clears the grid and asks for the
 * members; show then cuts the answer into rows with grid() and places everything with layout().
 * Row widgets come from m_pool and are used again across reloads. Sending a message or leaving the
 * group finishes this page before the next one opens.
 */
#include "GroupDetailActivity.h"

#include "GroupActivity.h"
#include "GroupMemberCell.h"
#include "SelectFriendActivity.h"

#include "chat/ChatActivity.h"
#include "net/api/SocialApi.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kGridTop = 0.015;
constexpr double kNameGap = 0.03;
constexpr double kButtonGap = 0.03;
constexpr double kBottom = 0.02;
} // namespace

GroupDetailActivity::GroupDetailActivity() {
    _scroll = addChild(new MiScrollView(1, Metrics::BodyHeight));
    _scroll->setLocationY(Metrics::TitleBarHeight);
    _scroll->reloadFunc = [this] { reload(); };
    _content = new MiUI(1, Metrics::BodyHeight);
    _scroll->add(_content);

    _nameRow = Styles::row(_content, QStringLiteral("群聊名称"), Styles::PlainRow);
    // The row only displays the name, so it must not act as a button.
    _nameRow->setButtonMode(false);
    _nameValue = Styles::text(_nameRow, QString(), {0.045, Palette::TextLight});

    _chat = Styles::button(_content, QStringLiteral("发送群消息"));
    _chat->clickFunc = [this](MiEvent &) { sendGroupMessage(); };
    _leave = Styles::button(_content, QStringLiteral("删除并退出"), Styles::DangerButton);
    _leave->clickFunc = [this](MiEvent &) { leave(); };
}

GroupDetailActivity::~GroupDetailActivity() {
    // Rows on the page go with it; the waiting ones are ours.
    for (GroupMemberCell *row : m_pool)
        if (!row->parentItem())
            delete row;
}

GroupDetailActivity *GroupDetailActivity::getInstance() {
    return Global::activity<GroupDetailActivity>();
}

void GroupDetailActivity::init() {
    BaseActivity::init();
    m_group = GroupParam::fromParam(param);
    setTitle(m_group.title);
    _nameValue->setText(m_group.title);
    _nameValue->setToParentRight(-0.04);
    _nameValue->setVerticalCenter();
    // Set before reload(), because layout() uses this button's visibility to work out the content
    // height.
    _leave->setVisible(!m_group.isClassGroup());
    _leave->setEnabled(true);
    _scroll->setOrginY();
    reload();
}

// Adds one entry with mid 0 behind the members and cuts the result into rows of at most Slots
// entries. An empty group therefore still gives one row, and exactly Slots members give two, the
// second holding just the added entry.
QList<QJsonArray> GroupDetailActivity::grid(const QJsonArray &members) {
    QJsonArray entries = members;
    entries.append(QJsonObject{{QStringLiteral("mid"), 0}});
    QList<QJsonArray> rows;
    for (qsizetype i = 0; i < entries.size(); i += GroupMemberCell::Slots) {
        QJsonArray row;
        // The second bound lets the last row be shorter than Slots.
        for (qsizetype j = i; j < i + GroupMemberCell::Slots && j < entries.size(); ++j)
            row.append(entries.at(j));
        rows.append(row);
    }
    return rows;
}

// Returns the first pooled row that is not in use and makes a new one only when there is none. The
// caller must set used, or the next call hands out the same row again.
GroupMemberCell *GroupDetailActivity::takeRow() {
    for (GroupMemberCell *row : m_pool)
        if (!row->used)
            return row;
    auto *row = new GroupMemberCell();
    MiUI::keep(row);
    // Takes the group id as an argument instead of capturing one, since a pooled row can later
    // serve another group.
    row->addFunc = [](int groupId) {
        Global::openActivity<SelectFriendActivity>(
            SelectFriendParam::addToGroup(groupId).toParam());
    };
    m_pool.push_back(row);
    return row;
}

void GroupDetailActivity::reload() {
    for (GroupMemberCell *row : std::as_const(m_rows)) {
        _content->removeChild(row);
        // The row stays in m_pool; clearing used is what lets takeRow hand it out again.
        row->used = false;
        row->groupId = 0;
    }
    m_rows.clear();
    // With no rows left, this moves the name row and the buttons to the top until the answer
    // arrives.
    layout();

    // A copy, so that the answer is stored under the group it was asked for even if m_group has
    // changed by then.
    const GroupParam group = m_group;
    SocialApi::getClubCon1(group.id, group.type)
        .send(m_loads.next(this), [this, group](const ApiAnswer<ApiList<GroupMember>> &answer) {
            if (!answer.ok()) {
                // The rows stay off: say why the grid is empty.
                Global::showMsg(answer.refused() ? answer.msgOr(QStringLiteral("群成员加载失败"))
                                                 : QStringLiteral("群成员加载失败，请下拉重试"));
                return;
            }
            // Keeps the members as they came, without the entry that grid() adds to its own copy.
            DataManager::groupData().insert(ChatConversation::memberKey(group.id), answer->json);
            show(answer->json);
        });
}

void GroupDetailActivity::show(const QJsonArray &members) {
    for (const QJsonArray &entries : grid(members)) {
        GroupMemberCell *row = takeRow();
        row->used = true;
        row->groupId = m_group.id;
        _content->addChild(row);
        row->setData(entries, m_group.type);
        m_rows.append(row);
    }
    layout();
}

// Stacks everything from the top, each position resting on the height of what lies above. It has
// to run again after a change to m_rows or to the visibility of _leave.
void GroupDetailActivity::layout() {
    qreal y = Global::calH(kGridTop);
    for (GroupMemberCell *row : std::as_const(m_rows)) {
        row->setPos(0, y);
        y += row->height();
    }
    _nameRow->setPos(0, y + Global::calH(kNameGap));
    _chat->setY(_nameRow->y() + _nameRow->height() + Global::calH(kButtonGap));
    _leave->setY(_chat->y() + _chat->height() + Global::calH(0.025));
    // A hidden leave button takes no space, so for a class group the content ends below the chat
    // button.
    const MiUI *last = _leave->isVisible() ? static_cast<MiUI *>(_leave) : _chat;
    const qreal height = last->y() + last->height() + Global::calH(kBottom);
    _content->setSize(_content->width(), height);
    _scroll->resetContentHeight(height);
}

void GroupDetailActivity::sendGroupMessage() {
    const ChatConversation chat = ChatConversation::group(m_group.id, m_group.type, m_group.title);
    finish();
    Global::openActivity<ChatActivity>(chat.toParam());
}

void GroupDetailActivity::leave() {
    // Tested here as well as through the button's visibility, because leave() is a method of its
    // own and a class group must not be left.
    if (m_group.isClassGroup() || !_leave->isEnabled())
        return;
    _leave->setEnabled(false);
    SocialApi::exitClubCon(Session::current().user().mid, m_group.id)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            _leave->setEnabled(true);
            if (answer.failed())
                return;
            if (answer.refused()) {
                Global::showMsg(answer.msgOr(QStringLiteral("退出群失败")));
                return;
            }
            // Drops the member list that reload stored under the same key, so no list of a group
            // just left remains.
            DataManager::groupData().remove(ChatConversation::memberKey(m_group.id));
            finish();
            Global::openActivity<GroupActivity>();
        });
}
