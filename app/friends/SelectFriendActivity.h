#pragma once

#include "SelectFriendParam.h"

#include "shell/BaseActivity.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

class PhoneUI;

// "选择好友": the contacts with check boxes and a tick in the title bar. The tick adds the
// chosen contacts to a group (friends by member id, class contacts by their numbers) or
// sends them an album, by the parameter's type.
class SelectFriendActivity : public BaseActivity {
    Q_OBJECT
public:
    SelectFriendActivity();
    void init() override;

    // setClubCon's members: friends (mid above 0) by mid, every other contact by its three
    // numbers, empty ones too, in list order.
    struct GroupAddition {
        QList<int> fids;
        QStringList mobiles;
        bool operator==(const GroupAddition &) const = default;
    };
    static GroupAddition groupAddition(const QList<QJsonObject> &chosen);
    // An album share's receivers: accounts and names, in list order.
    struct Receivers {
        QStringList usernames;
        QStringList names;
        bool operator==(const Receivers &) const = default;
    };
    static Receivers receivers(const QList<QJsonObject> &chosen);

    // The ticked contacts, in list order.
    QList<QJsonObject> chosen() const;
    void confirm();

    PhoneUI *phoneUI() const { return _phone; }
    MiUI *confirmButton() const { return _confirm; }

private:
    SelectFriendParam m_param;
    PhoneUI *_phone = nullptr;
    MiUI *_confirm = nullptr;
    bool m_sending = false;
};
