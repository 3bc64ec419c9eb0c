#pragma once

#include "shell/BaseActivity.h"

#include <QJsonObject>
#include <array>
#include <optional>

class MiImage;
class MiScrollView;
class MiText;

// One child of the class, "成员信息": name, gender, date of birth and the three contact
// numbers, each with a call icon. Parents see no numbers; a teacher sees "无" for a missing
// mother's or other contact and a call icon for every number there is.
class PhoneDetailActivity : public BaseActivity {
    Q_OBJECT
public:
    // What the screen shows for a member record (none: an id not in the member cache).
    struct Details {
        struct Contact {
            QString value;  // what the value line shows
            QString number; // what the call icon dials; empty: no icon
            bool operator==(const Contact &) const = default;
        };
        QString name;
        QString sex;
        QString birth;
        std::array<Contact, 3> contacts; // father, mother, other
        bool operator==(const Details &) const = default;
    };
    static Details details(const std::optional<QJsonObject> &record, bool teacher);

    PhoneDetailActivity();
    void init() override;

    MiScrollView *scrollView() const { return _scroll; }
    MiText *value(int line) const { return _values.at(line); }
    // The call icon of contact 0 (father), 1 (mother) or 2 (other).
    MiUI *callIcon(int contact) const { return _calls.at(contact); }

private:
    MiScrollView *_scroll = nullptr;
    std::array<MiText *, 6> _values{};
    std::array<MiUI *, 3> _calls{};
};
