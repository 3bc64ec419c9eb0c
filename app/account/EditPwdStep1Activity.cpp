/*
 * Takes a phone number and passes it to EditPwdStep2Activity as an EditPwdStep2Param; the
 * constructor builds the field and button, and init() prepares them for an opening.
 */
#include "EditPwdStep1Activity.h"

#include "EditPwdStep2Activity.h"
#include "shell/Global.h"
#include "shell/Styles.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiTextInput.h"

EditPwdStep1Activity::EditPwdStep1Activity() {
    _phone =
        addChild(FormFieldUI::input(QStringLiteral("请输入您的手机号"), Styles::InputField, true));
    _phone->setHorizontalCenter();
    _phone->setLocationY(Metrics::TitleBarHeight + 0.04);

    _next = Styles::button(this, QStringLiteral("下一步"), Styles::WideButton);
    _next->setName(QStringLiteral("next"));
    _next->setBelow(_phone, 0.05);
    _next->clickFunc = [this](MiEvent &) { next(); };
}

void EditPwdStep1Activity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("填写手机号"));
    // The instance outlives an opening, so the number typed last time would otherwise still stand
    // here.
    _phone->textInput()->setText(QString());
}

void EditPwdStep1Activity::next() {
    const QString phone = _phone->textInput()->text();
    // Only an empty text stops here; a single space passes and travels on untrimmed.
    if (phone.isEmpty()) {
        Global::showMsg(QStringLiteral("请填写手机号"));
        return;
    }
    // Checked by the SMS service, not here.
    Global::openActivity<EditPwdStep2Activity>(EditPwdStep2Param{phone}.toParam());
}
