#pragma once

#include "toolkit/MiUI.h"

#include <QJsonArray>
#include <array>
#include <functional>

class AvatarUI;
class MiText;

// One row of a group's member grid: up to four members, each a disc and the name under it,
// and in the last row the add entry (mid 0), a plus that opens the friend chooser. Rows are
// pooled by the group page: used says whether the page shows this one.
class GroupMemberCell : public MiUI {
    Q_OBJECT
public:
    static constexpr int Slots = 4;
    static constexpr double Height = 0.1;

    GroupMemberCell();

    // entries: up to four member records; one with mid 0 is the add entry, whose plus shows
    // unless type is "class".
    void setData(const QJsonArray &entries, const QString &type);

    bool used = false;
    int groupId = 0;

    // The add entry's tap; the page opens the chooser for groupId.
    std::function<void(int groupId)> addFunc;

    MiText *nameText(int slot) const { return m_names[slot]; }
    AvatarUI *avatar(int slot) const { return m_avatars[slot]; }
    MiUI *addButton() const { return m_add; }
    // The names shown, slot by slot ("" for an empty slot).
    QStringList shownNames() const;

private:
    std::array<AvatarUI *, Slots> m_avatars{};
    std::array<MiText *, Slots> m_names{};
    MiUI *m_add = nullptr;
};
