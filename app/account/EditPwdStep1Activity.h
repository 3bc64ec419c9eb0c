#pragma once

#include "shell/BaseActivity.h"

class FormFieldUI;
class MiButton;

// A forgotten password, first step (from the login screen's "忘记密码？"): the mobile number
// the SMS code goes to.
class EditPwdStep1Activity : public BaseActivity {
    Q_OBJECT
public:
    EditPwdStep1Activity();

    void init() override;
    // What "下一步" does.
    void next();

    FormFieldUI *phoneField() const { return _phone; }
    MiButton *nextButton() const { return _next; }

private:
    FormFieldUI *_phone = nullptr;
    MiButton *_next = nullptr;
};
