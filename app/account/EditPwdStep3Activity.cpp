/*
 * Sets a new password in one of two ways on the same three fields. A change asks for old, new and
 * confirmation and calls resetPass for the session's user; a reset uses two fields and calls
 * resetPassBySms with the phone and code from step 2. init() arranges the fields for the type,
 * submit() validates with check() and sends digests, and a successful answer leads to onDone(),
 * which updates the remembered password, closes the steps and opens the login screen.
 */
#include "EditPwdStep3Activity.h"

#include "EditPwdStep1Activity.h"
#include "EditPwdStep2Activity.h"
#include "LoginActivity.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"
#include "shell/Styles.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

namespace {
constexpr double kFieldGap = 0.03;
} // namespace

EditPwdStep3Activity::EditPwdStep3Activity() {
    for (int i = 0; i < FieldCount; ++i) {
        FormFieldUI *f = addChild(FormFieldUI::input(QString(), Styles::InputField));
        f->textInput()->setDisplayAsPassword(true);
        f->setHorizontalCenter();
        // Field 0 gets a fixed place and each later one hangs below its predecessor, so a field
        // must be stored in _fields before the next round. The confirm button gets its vertical
        // place in init().
        if (i == 0)
            f->setLocationY(Metrics::TitleBarHeight + 0.04);
        else
            f->setBelow(_fields[i - 1], kFieldGap);
        _fields[i] = f;
    }
    _confirm = Styles::button(this, QStringLiteral("确认修改"), Styles::WideButton);
    _confirm->setName(QStringLiteral("confirm"));
    _confirm->clickFunc = [this](MiEvent &) { submit(); };
}

void EditPwdStep3Activity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("修改密码"));
    const bool change = EditPwdStep3Param::fromParam(param).type == EditPwdStep3Param::Change;
    const QStringList captions =
        change ? QStringList{QStringLiteral("填写原密码"), QStringLiteral("填写新密码"),
                             QStringLiteral("确认新密码")}
               : QStringList{QStringLiteral("填写新密码"), QStringLiteral("确认新密码"), QString()};
    for (int i = 0; i < FieldCount; ++i) {
        _fields[i]->caption()->setText(captions[i]);
        _fields[i]->textInput()->setText(QString());
    }
    // A reset hides the third field, whose text was just emptied, and the button moves up below
    // field 1; for a change it sits below field 2.
    _fields[2]->setVisible(change);
    _confirm->setBelow(_fields[change ? 2 : 1], 0.05);
}

// Reports one problem at a time. A change with "a", "b", "c" yields the mismatch text because the
// second and third differ; a reset with "a", "a" passes and ignores the third. The old password is
// tested only for being filled in.
QString EditPwdStep3Activity::check(int type, const QString &first, const QString &second,
                                    const QString &third) {
    if (type == EditPwdStep3Param::Reset) {
        if (first.isEmpty())
            return QStringLiteral("请填写新密码");
        if (second.isEmpty())
            return QStringLiteral("请确认新密码");
        if (first != second)
            return QStringLiteral("新密码确认错误");
        return {};
    }
    if (first.isEmpty())
        return QStringLiteral("请填写原密码");
    if (second.isEmpty())
        return QStringLiteral("请填写新密码");
    if (third.isEmpty())
        return QStringLiteral("请确认新密码");
    if (second != third)
        return QStringLiteral("新密码确认错误");
    return {};
}

void EditPwdStep3Activity::submit() {
    const EditPwdStep3Param p = EditPwdStep3Param::fromParam(param);
    const QString first = _fields[0]->textInput()->text();
    const QString second = _fields[1]->textInput()->text();
    const QString third = _fields[2]->textInput()->text();
    const QString problem = check(p.type, first, second, third);
    if (!problem.isEmpty()) {
        Global::showMsg(problem);
        return;
    }
    // Generic because the two requests answer with different types. It is copied into each
    // callback, as submit() has returned by the time an answer arrives. submitted is emitted
    // before onDone() runs, while this screen is still open.
    const auto refusedOrDone = [this](const auto &answer) {
        // A refusal keeps the fields as typed; no answer leaves the screen as it was.
        if (answer.refused())
            Global::showMsg(answer.msgOr(QStringLiteral("密码修改失败")));
        if (!answer.failed())
            emit submitted(answer.ok());
        return answer.ok();
    };
    if (p.type == EditPwdStep3Param::Reset) {
        // In a reset the first field already holds the new password; the second was only its
        // confirmation.
        AccountApi::resetPassBySms(p.phone, p.code, LoginActivity::digest(first))
            .send(openingGuard(),
                  [this, first, refusedOrDone](const ApiAnswer<PasswordReset> &answer) {
                      if (refusedOrDone(answer))
                          onDone(first, answer->accounts);
                  });
        return;
    }
    // user is a reference into the session, so the callback takes its own copy of the account name
    // instead of reading it when the answer arrives.
    const LoginUser &user = Session::current().user();
    AccountApi::resetPass(user.mid, LoginActivity::digest(first), LoginActivity::digest(second))
        .send(openingGuard(),
              [this, second, account = user.user, refusedOrDone](const ApiAnswer<ApiDone> &answer) {
                  if (refusedOrDone(answer))
                      onDone(second, {account});
              });
}

void EditPwdStep3Activity::onDone(const QString &password, const QStringList &accounts) {
    // The login screen must not log in with the password that no longer works: the one it
    // remembers becomes the new one when it remembers one for an account changed here.
    const QString remembered = ShareObjectManager::read(QStringLiteral("LoginUser")).toString();
    // A reset can cover several accounts: with "a" remembered and "a" and "b" changed, the stored
    // password is replaced; with "c" remembered it stays untouched.
    if (accounts.contains(remembered)) {
        const bool remember = ShareObjectManager::read(QStringLiteral("LoginRemeber")).toBool();
        ShareObjectManager::updatePassword(remember ? password : QString());
    }
    Global::showMsg(DoneText);
    // The reset's own steps are over; the settings and main frame stay below as they were.
    finish();
    // After a change these steps are normally not open, and the lookup may give null, so both
    // cases are skipped. The casts give the list's two pointers one common type.
    for (BaseActivity *step :
         {static_cast<BaseActivity *>(Global::activity<EditPwdStep2Activity>()),
          static_cast<BaseActivity *>(Global::activity<EditPwdStep1Activity>())})
        if (step && step->opened())
            step->finish();
    Global::openActivity<LoginActivity>();
}
