#pragma once

#include "GroupParam.h"

#include "shell/BaseActivity.h"

#include <QJsonArray>
#include <QList>
#include <vector>

class GroupMemberCell;
class MiButton;
class MiScrollView;
class MiText;

// A group's page: its members four to a row (a free group's last row ends with the add
// entry), the group's name, "发送群消息" and, for a free group, "删除并退出". Pulling the
// page down reloads the members. Reachable while closed through getInstance(), so that the
// friend chooser can reload it after adding members.
class GroupDetailActivity : public BaseActivity {
    Q_OBJECT
public:
    GroupDetailActivity();
    ~GroupDetailActivity() override;
    static GroupDetailActivity *getInstance();

    void init() override;
    // Takes the member rows off, loads the members and shows them again.
    void reload();

    // The member list cut into rows of four, the last row ending with the add entry (mid 0):
    // 4 members make two rows, none one row with the add entry alone.
    static QList<QJsonArray> grid(const QJsonArray &members);

    void sendGroupMessage();
    void leave();

    const GroupParam &group() const { return m_group; }
    MiScrollView *scrollView() const { return _scroll; }
    // The rows on the page now, top to bottom.
    const QList<GroupMemberCell *> &rows() const { return m_rows; }
    const std::vector<GroupMemberCell *> &pool() const { return m_pool; }
    MiUI *nameRow() const { return _nameRow; }
    MiText *nameValue() const { return _nameValue; }
    MiButton *chatButton() const { return _chat; }
    MiButton *leaveButton() const { return _leave; }

private:
    GroupMemberCell *takeRow();
    void show(const QJsonArray &members);
    void layout();

    GroupParam m_group;
    MiScrollView *_scroll = nullptr;
    MiUI *_content = nullptr;
    MiUI *_nameRow = nullptr;
    MiText *_nameValue = nullptr;
    MiButton *_chat = nullptr;
    MiButton *_leave = nullptr;
    QList<GroupMemberCell *> m_rows;
    std::vector<GroupMemberCell *> m_pool; // every row ever made, reused by each reload
    ApiGeneration m_loads;
};
