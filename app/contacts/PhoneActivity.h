#pragma once

#include "shell/BaseActivity.h"

class PhoneUI;

// The class members under the A-Z index, "班级成员". Teachers see the call buttons and the
// add button that opens the registration form; a tap on a child opens the child's details.
class PhoneActivity : public BaseActivity {
    Q_OBJECT
public:
    PhoneActivity();
    void init() override;

    // The member id a directory row stands for ("s_" + id), 0 when it names none.
    static int memberId(const QString &rowName);

    PhoneUI *phoneUI() const { return _phone; }
    MiUI *addButton() const { return _add; }

private:
    PhoneUI *_phone = nullptr;
    MiUI *_add = nullptr;
};
