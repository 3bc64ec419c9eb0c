#pragma once

#include "EditPwdStep3Param.h"
#include "net/api/AccountApi.h"
#include "shell/BaseActivity.h"

#include <array>

class FormFieldUI;
class MiButton;

// The new password: type 1 changes the login user's (old, new, confirmation; resetPass), type 2
// sets one for the number step 2 verified (new, confirmation; resetPassBySms with the code).
// Either success returns to the login screen, with the remembered password replaced.
class EditPwdStep3Activity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int FieldCount = 3;
    static inline const QString DoneText = QStringLiteral("密码修改成功");

    EditPwdStep3Activity();

    void init() override;
    // What "确认修改" does.
    void submit();

    // The first failed check of the typed texts, in the order the screen tells them, or ""
    // when all pass. Type 2 has no old password: its fields are (new, confirmation).
    static QString check(int type, const QString &first, const QString &second,
                         const QString &third);

    FormFieldUI *field(int i) const { return _fields.at(i); }
    MiButton *confirmButton() const { return _confirm; }

signals:
    // The server has answered a submission (refused or done).
    void submitted(bool ok);

private:
    void onDone(const QString &password, const QStringList &accounts);

    std::array<FormFieldUI *, FieldCount> _fields{};
    MiButton *_confirm = nullptr;
};
