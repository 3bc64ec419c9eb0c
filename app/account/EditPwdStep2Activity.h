#pragma once

#include "EditPwdStep2Param.h"
#include "shell/BaseActivity.h"

#include <QTimer>

class FormFieldUI;
class MiButton;
class MiText;

// A forgotten password, second step: an SMS code is sent to the number, and the code typed
// is checked on the device against the digest the SMS service answered with. The code can
// be sent again once a countdown of 60 ticks has run out.
class EditPwdStep2Activity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int CountdownTicks = 60;
    static constexpr int DefaultTickMs = 1000;
    static inline const QString SendFailedText = QStringLiteral("验证码发送失败，请稍后重试");

    EditPwdStep2Activity();

    void init() override;
    // "下一步": the typed code against the digest, then step 3.
    void next();
    // The resend button (enabled once the countdown is over).
    void resend();

    // "已向 " phone " 发送短信验证码".
    static QString infoLine(const QString &phone);
    // While counting down: seconds "秒后,重新获取验证码"; at 0: "重新获取验证码".
    static QString countdownCaption(int seconds);

    // The tick period for openings from now on (tests shorten it).
    static void setTickInterval(int msecs);
    static int tickInterval();

    FormFieldUI *codeField() const { return _code; }
    MiText *infoText() const { return _info; }
    MiButton *resendButton() const { return _resend; }
    MiButton *nextButton() const { return _next; }
    int countdown() const { return m_countdown; }
    bool countingDown() const { return m_timer.isActive(); }
    const QString &codeDigest() const { return m_digest; }

signals:
    // An answer of the SMS service has been handled (digest kept, or its refusal shown).
    void smsAnswered();
    void tick(int countdown);

protected:
    void onDispose() override;

private:
    void startCountdown();
    void onTick();
    void requestCode();

    FormFieldUI *_code = nullptr;
    MiText *_info = nullptr;
    MiButton *_resend = nullptr;
    MiButton *_next = nullptr;
    QTimer m_timer;
    int m_countdown = 0;
    QString m_digest;
};
