/*
 * Has an SMS code sent to the number from step 1 and lets the user continue only with a matching
 * code. init() forgets the old digest, starts the countdown and requests a code; a successful
 * answer leaves its digest in m_digest. next() computes the same kind of digest from the typed
 * code and the phone, and equality opens EditPwdStep3Activity. Countdown and request run
 * independently, so a code can be checked while the resend button is still waiting.
 */
#include "EditPwdStep2Activity.h"

#include "EditPwdStep3Activity.h"
#include "net/SmsRequest.h"
#include "protocol/Digest.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <memory>

namespace {

// Kept in AppContext rather than in the screen, so the static accessors work without an instance.
struct Step2State {
    int tickMs = EditPwdStep2Activity::DefaultTickMs;
};

// A quiet button beside the accent one: white, bordered, grey while it waits.
constexpr ButtonStyle kResendButton{Metrics::FormWidth, 0.08,  Palette::White, Palette::Border,
                                    Palette::TextMid,   false, 0.015};

} // namespace

EditPwdStep2Activity::EditPwdStep2Activity() {
    _code =
        addChild(FormFieldUI::input(QStringLiteral("请输短信验证码"), Styles::InputField, true));
    _code->setHorizontalCenter();
    _code->setLocationY(Metrics::TitleBarHeight + 0.04);

    _info = Styles::text(this, QString(), {0.04, Palette::TextLight});
    _info->setX(_code->x());
    _info->setBelow(_code, 0.02);

    _resend = Styles::button(this, QStringLiteral("重新发送短信验证码"), kResendButton);
    _resend->setName(QStringLiteral("resend"));
    _resend->setBelow(_code, 0.07);
    _resend->clickFunc = [this](MiEvent &) { resend(); };

    _next = Styles::button(this, QStringLiteral("下一步"), Styles::WideButton);
    _next->setName(QStringLiteral("next"));
    _next->setBelow(_resend, 0.03);
    _next->clickFunc = [this](MiEvent &) { next(); };

    connect(&m_timer, &QTimer::timeout, this, &EditPwdStep2Activity::onTick);
}

QString EditPwdStep2Activity::infoLine(const QString &phone) {
    return QStringLiteral("已向 ") + phone + QStringLiteral(" 发送短信验证码");
}

QString EditPwdStep2Activity::countdownCaption(int seconds) {
    if (seconds <= 0)
        return QStringLiteral("重新获取验证码");
    return QString::number(seconds) + QStringLiteral("秒后,重新获取验证码");
}

void EditPwdStep2Activity::setTickInterval(int msecs) {
    AppContext::get<Step2State>().tickMs = msecs;
}

int EditPwdStep2Activity::tickInterval() {
    return AppContext::get<Step2State>().tickMs;
}

void EditPwdStep2Activity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("输入验证码"));
    const EditPwdStep2Param p = EditPwdStep2Param::fromParam(param);
    _info->setText(infoLine(p.phone));
    _code->textInput()->setText(QString());
    // Cleared before the new request: a digest left from an earlier opening for the same number
    // would still accept the old code.
    m_digest.clear();
    startCountdown();
    requestCode();
}

void EditPwdStep2Activity::startCountdown() {
    _resend->setEnabled(false);
    m_countdown = CountdownTicks;
    // Starting a running QTimer restarts it, so two countdowns cannot overlap. The period is read
    // here, which means a changed interval applies from the next countdown.
    m_timer.start(tickInterval());
}

// The first tick takes 60 to 59 and shows 59 in the caption; the sixtieth reaches 0, stops the
// timer and enables the button. Both happen before tick(0) is emitted, so a listener may call
// resend() at once.
void EditPwdStep2Activity::onTick() {
    --m_countdown;
    _resend->changeText(countdownCaption(m_countdown));
    if (m_countdown <= 0) {
        m_timer.stop();
        _resend->setEnabled(true);
    }
    emit tick(m_countdown);
}

void EditPwdStep2Activity::resend() {
    // The disabled button does not cover direct calls, since resend() is public.
    if (m_timer.isActive())
        return;
    startCountdown();
    requestCode();
}

void EditPwdStep2Activity::requestCode() {
    const QString phone = EditPwdStep2Param::fromParam(param).phone;
    // Any answer of this opening counts, the last one to arrive wins.
    const ApiGuard guard = openingGuard();
    // Shared by the two callbacks below, which outlive this function. The answer callback sets it
    // even when its guard is no longer live; if handled arrives with it still false, no answer
    // came and the failure text is shown.
    auto answered = std::make_shared<bool>(false);
    auto *sms = new SmsRequest([this, guard, answered](const QJsonObject &answer) {
        *answered = true;
        if (!guard.live())
            return;
        if (answer.value(QStringLiteral("status")).toInt() != 1) {
            // A number the service refuses: its reason, and the digest stays as it was.
            const QString msg = JsonFields::text(answer, "msg");
            Global::showMsg(msg.isEmpty() ? SendFailedText : msg);
        } else {
            m_digest = JsonFields::text(answer, "data");
        }
        emit smsAnswered();
    });
    connect(sms, &SmsRequest::handled, this, [this, guard, answered] {
        if (*answered || !guard.live())
            return;
        Global::showMsg(SendFailedText);
        emit smsAnswered();
    });
    // Posted only after handled is connected, so its outcome cannot be missed.
    sms->post(phone);
}

void EditPwdStep2Activity::next() {
    const QString code = _code->textInput()->text();
    if (code.isEmpty()) {
        Global::showMsg(QStringLiteral("请填写验证码"));
        return;
    }
    const QString phone = EditPwdStep2Param::fromParam(param).phone;
    // Nothing trimmed: a space is part of the code typed. Before any answer every code is
    // wrong.
    const QString typed = protocol::smsCodeDigest(Global::API_SMS_KEY(), code, phone);
    if (m_digest.isEmpty() || typed != m_digest) {
        Global::showMsg(QStringLiteral("验证码错误"));
        return;
    }
    // The code goes along because step 3 sends it with the new password.
    Global::openActivity<EditPwdStep3Activity>(EditPwdStep3Param::reset(phone, code).toParam());
}

// A closed screen must not go on ticking; the next init() starts again from 60.
void EditPwdStep2Activity::onDispose() {
    m_timer.stop();
}
