/*
 * Walks through the password reset against a local server: the phone number, the SMS code, the new
 * password. The test learns the code from the server's debug log, so a log capture has to exist
 * before the request goes out. Step 2 compares the typed code on the device, and step 3 sends it
 * with the new password to the server, which judges it again; a code can thus pass one and fail
 * the other. Signal spies are likewise made before the tap that sets off the answer. The other
 * tests cover the countdown, a refused number and a silent SMS service.
 */
#include "AppFixture.h"
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "LoopbackHttpServer.h"
#include "ScreenFixture.h"

#include "account/EditPwdStep1Activity.h"
#include "account/EditPwdStep2Activity.h"
#include "account/EditPwdStep3Activity.h"
#include "account/LoginActivity.h"
#include "net/HttpRequest.h"
#include "server/Database.h"
#include "shell/ShareObjectManager.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QtTest>

namespace {

const QString kPhone = QStringLiteral("13900000001"); // teacher1

MiTextInput *input(FormFieldUI *field) {
    return field->textInput();
}

} // namespace

class TestPasswordReset : public QObject {
    Q_OBJECT

    // Step 2 for the number, with the SMS answered; the code the server's log tells.
    QString openStep2(ScreenFixture &f, const QString &phone) {
        // Step 1 must already be on top. The spy and the capture are made before the tap, since
        // the answer could otherwise come before anyone listens. If step 2 does not open, or no
        // answer comes within ten seconds, the result is an empty string, which the caller catches
        // by checking for six characters.
        auto *step1 = Global::activity<EditPwdStep1Activity>();
        auto *step2 = Global::activity<EditPwdStep2Activity>();
        QSignalSpy answered(step2, &EditPwdStep2Activity::smsAnswered);
        DebugLogCapture serverLog("kidlark.server");
        input(step1->phoneField())->setText(phone);
        f.tapOn(step1->nextButton());
        if (ScreenFixture::topScreen() != step2 || !answered.wait(10000))
            return {};
        return ServerFixture::smsCodeIn(serverLog.lines(), phone);
    }

private slots:
    void texts() {
        QCOMPARE(EditPwdStep2Activity::infoLine("138"), QStringLiteral("已向 138 发送短信验证码"));
        QCOMPARE(EditPwdStep2Activity::countdownCaption(59),
                 QStringLiteral("59秒后,重新获取验证码"));
        // At zero the seconds and the comma go, and only the words of the button remain.
        QCOMPARE(EditPwdStep2Activity::countdownCaption(0), QStringLiteral("重新获取验证码"));
    }

    void resetByCodeFromTheLoginScreen() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        // At 20 ms a tick the 60 ticks last about 1.2 seconds: long enough to see the countdown
        // running, and short enough for the five seconds allowed for its end below.
        EditPwdStep2Activity::setTickInterval(20);
        // An earlier login remembered teacher1's password; the user then logged out.
        ShareObjectManager::update(QStringLiteral("LoginRemeber"), true);
        ShareObjectManager::updatePassword(QStringLiteral("123456"));
        Global::closeAllActivities();
        Global::openActivity<LoginActivity>();
        auto *login = Global::activity<LoginActivity>();
        f.tapOn(login->forgotLink());

        auto *step1 = Global::activity<EditPwdStep1Activity>();
        QCOMPARE(ScreenFixture::topScreen(), step1);
        QCOMPARE(step1->title(), QStringLiteral("填写手机号"));
        f.tapOn(step1->nextButton());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写手机号"));
        // Digits only.
        QTest::keyClicks(input(step1->phoneField())->lineEdit(), QStringLiteral("13a9"));
        QCOMPARE(input(step1->phoneField())->text(), QStringLiteral("139"));
        input(step1->phoneField())->setText(kPhone);
        f.screenshot("password_step1");

        auto *step2 = Global::activity<EditPwdStep2Activity>();
        // Made before step 2 opens, so that ticks during the wait for the SMS answer are counted
        // too.
        QSignalSpy ticks(step2, &EditPwdStep2Activity::tick);
        const QString code = openStep2(f, kPhone);
        QCOMPARE(code.size(), 6);
        QCOMPARE(step2->title(), QStringLiteral("输入验证码"));
        QCOMPARE(step2->infoText()->text(), QStringLiteral("已向 13900000001 发送短信验证码"));
        QVERIFY(step2->countingDown());
        QVERIFY(!step2->resendButton()->isEnabled());
        // The first tick may have come while openStep2() waited; a bare wait() would ask for one
        // more.
        QVERIFY(ticks.count() > 0 || ticks.wait(5000));
        QVERIFY(step2->resendButton()->text().endsWith(QStringLiteral("秒后,重新获取验证码")));
        f.screenshot("password_step2");

        // Checked on the device: empty, wrong, with a space.
        const auto tryCode = [&](const QString &typed) {
            // An old message would be taken for the answer to this try, so it is hidden first. A
            // right code leads to step 3, and the callers then ignore the returned text.
            Global::hideMsg();
            input(step2->codeField())->setText(typed);
            f.tapOn(step2->nextButton());
            return ScreenFixture::shownMessage();
        };
        QCOMPARE(tryCode(QString()), QStringLiteral("请填写验证码"));
        // The wrong code must differ from the real one by all means: if the server happened to
        // send 000000, then 000001 is typed.
        QCOMPARE(tryCode(code == "000000" ? "000001" : "000000"), QStringLiteral("验证码错误"));
        // The code is compared as typed, without trimming, so one space at the end makes it wrong.
        QCOMPARE(tryCode(code + " "), QStringLiteral("验证码错误"));
        QCOMPARE(ScreenFixture::topScreen(), step2);

        // Right: step 3 for the reset, two fields.
        tryCode(code);
        auto *step3 = Global::activity<EditPwdStep3Activity>();
        QCOMPARE(ScreenFixture::topScreen(), step3);
        QCOMPARE(step3->field(0)->caption()->text(), QStringLiteral("填写新密码"));
        QCOMPARE(step3->field(1)->caption()->text(), QStringLiteral("确认新密码"));
        QVERIFY(!step3->field(2)->isVisible());
        // The button moves up when the third field is hidden: its top edge lies above the lower
        // edge that the hidden field would have.
        QVERIFY(step3->confirmButton()->y() < step3->field(2)->y() + step3->field(2)->height());
        f.screenshot("password_step3");

        // The code has gone stale on the server meanwhile: its word, and the screen stays.
        QSignalSpy submitted(step3, &EditPwdStep3Activity::submitted);
        // Sets the time of the code back by 601 seconds in the database, which saves the test the
        // waiting. Step 2 has already accepted this code, so only the server can still refuse it.
        f.server().server().database()->execute(
            "UPDATE sms_codes SET dateline = dateline - 601 WHERE phone = ?", {kPhone});
        // The space and the Chinese characters test the encoding on the way to the server as well;
        // the logins at the end show that the password arrived unchanged.
        input(step3->field(0))->setText(QStringLiteral("重设 的"));
        input(step3->field(1))->setText(QStringLiteral("重设 的"));
        f.tapOn(step3->confirmButton());
        // The signal comes after a refusal too, so its arrival says only that the server has
        // answered; its first argument tells the result.
        QVERIFY(submitted.wait(10000));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("验证码已失效，请重新获取"));
        QCOMPARE(ScreenFixture::topScreen(), step3);
        QCOMPARE(input(step3->field(0))->text(), QStringLiteral("重设 的"));

        // Back to step 2; once the countdown is over, a new code.
        step3->finish();
        QTRY_VERIFY_WITH_TIMEOUT(step2->resendButton()->isEnabled(), 5000);
        QCOMPARE(step2->resendButton()->text(), QStringLiteral("重新获取验证码"));
        // The spy and the capture inside openStep2() ended with that call. The new capture holds
        // only lines from here on, so the old code cannot be mistaken for the fresh one.
        QSignalSpy answered(step2, &EditPwdStep2Activity::smsAnswered);
        DebugLogCapture serverLog("kidlark.server");
        f.tapOn(step2->resendButton());
        // The button is disabled by the tap itself, before the SMS answer, so a second tap cannot
        // ask for another code meanwhile.
        QVERIFY(!step2->resendButton()->isEnabled());
        QVERIFY(answered.wait(10000));
        const QString fresh = ServerFixture::smsCodeIn(serverLog.lines(), kPhone);
        QVERIFY(!fresh.isEmpty());
        tryCode(fresh);
        QCOMPARE(ScreenFixture::topScreen(), step3);
        input(step3->field(0))->setText(QStringLiteral("重设 的"));
        input(step3->field(1))->setText(QStringLiteral("重设 的"));
        f.tapOn(step3->confirmButton());
        QVERIFY(submitted.wait(10000));
        // The spy has been in place since the first attempt and still holds the refusal as its
        // first entry, hence last().
        QVERIFY(submitted.last().at(0).toBool());

        // Done: the login screen, no step left open, the remembered password the new one.
        QCOMPARE(ScreenFixture::topScreen(), login);
        QVERIFY(!step1->opened() && !step2->opened() && !step3->opened());
        QVERIFY(!step2->countingDown());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginPwd")).toString(),
                 QStringLiteral("重设 的"));
        // Polled, because the login screen may fill its fields a little after it has come to the
        // top.
        QTRY_COMPARE(login->passwordInput()->text(), QStringLiteral("重设 的"));
        QSignalSpy loggedIn(login, &LoginActivity::loggedIn);
        login->accountInput()->setText(QStringLiteral("teacher1"));
        f.tapOn(login->loginButton());
        QVERIFY(loggedIn.wait(10000));

        // The same code a second time is refused.
        Global::openActivity<EditPwdStep3Activity>(
            EditPwdStep3Param::reset(kPhone, fresh).toParam());
        // Step 3 was opened directly with the used code, past the check in step 2, so the refusal
        // can only come from the server. A used code gets the same words as a stale one.
        input(step3->field(0))->setText(QStringLiteral("再来"));
        input(step3->field(1))->setText(QStringLiteral("再来"));
        f.tapOn(step3->confirmButton());
        QVERIFY(submitted.wait(10000));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("验证码已失效，请重新获取"));
        // The refused attempt changed nothing: the password from the successful reset still logs
        // in.
        QCOMPARE(f.server().login("teacher1", "重设 的")["user"].toString(),
                 QStringLiteral("teacher1"));
    }

    void countdownOfSixtyTicks() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        // At 2 ms a tick the whole countdown takes about 120 ms. The interval is set before the
        // screen opens and starts counting.
        EditPwdStep2Activity::setTickInterval(2);
        auto *step2 = Global::activity<EditPwdStep2Activity>();
        QStringList captions;
        QList<bool> enabled;
        // Caption and button state are noted at each tick, so both lists share their index. The
        // lambda refers to these local lists; finish() at the end stops the ticks before they go.
        connect(step2, &EditPwdStep2Activity::tick, this, [&](int) {
            captions << step2->resendButton()->text();
            enabled << step2->resendButton()->isEnabled();
        });
        Global::openActivity<EditPwdStep2Activity>(EditPwdStep2Param{kPhone}.toParam());
        QTRY_COMPARE_WITH_TIMEOUT(captions.size(), 60, 10000);
        // The first tick already shows 59, so entry i shows 59 - i seconds: entry 58 shows 1 with
        // the button still disabled, and entry 59, the last, is zero, where the button becomes
        // usable.
        QCOMPARE(captions.first(), QStringLiteral("59秒后,重新获取验证码"));
        QCOMPARE(captions.at(58), QStringLiteral("1秒后,重新获取验证码"));
        QVERIFY(!enabled.at(58));
        QCOMPARE(captions.last(), QStringLiteral("重新获取验证码"));
        QVERIFY(enabled.last());
        QVERIFY(!step2->countingDown());

        // Leaving stops the countdown; opening again starts a new one.
        Global::openActivity<EditPwdStep2Activity>(EditPwdStep2Param{kPhone}.toParam());
        QVERIFY(step2->countingDown());
        // The count is back at its full value right after opening and does not go on from the zero
        // of the last run.
        QCOMPARE(step2->countdown(), EditPwdStep2Activity::CountdownTicks);
        step2->finish();
        QVERIFY(!step2->countingDown());
    }

    void aNumberTheServiceRefusesIsTold() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *step2 = Global::activity<EditPwdStep2Activity>();
        QSignalSpy answered(step2, &EditPwdStep2Activity::smsAnswered);
        Global::openActivity<EditPwdStep2Activity>(
            EditPwdStep2Param{QStringLiteral("139000000011390000000113")}.toParam());
        // The number went to step 2 directly as a parameter, past step 1. The signal comes for a
        // refusal as well, and the empty digest shows that there is no code to compare with.
        QVERIFY(answered.wait(10000));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("手机号格式不正确"));
        QVERIFY(step2->codeDigest().isEmpty());
    }

    void anSmsServiceThatDoesNotAnswer() {
        LoopbackHttpServer sms;
        sms.neverAnswer();
        // The folder and the silent server are declared before the application, so they are
        // destroyed after it and outlast its use of the configuration and the address.
        QTemporaryDir dir;
        AppFixture app({.configFile = ClientConfig::write(
                            dir.filePath("kidlark.ini"),
                            {{"api_sms", sms.baseUrl() + "/apisms/index/send"}})});
        QVERIFY(app.startUp());
        // Shortens the wait for the silent server to 200 ms; ten seconds below are only the upper
        // limit.
        HttpRequest::setTimeout(200);
        auto *step2 = Global::activity<EditPwdStep2Activity>();
        QSignalSpy answered(step2, &EditPwdStep2Activity::smsAnswered);
        Global::openActivity<EditPwdStep2Activity>(EditPwdStep2Param{kPhone}.toParam());
        // A request that times out also ends in smsAnswered, so the screen can tell the failure
        // and the test needs no other sign.
        QVERIFY(answered.wait(10000));
        QCOMPARE(ScreenFixture::shownMessage(), EditPwdStep2Activity::SendFailedText);
        QVERIFY(step2->codeDigest().isEmpty());
        // No code is good before an answer.
        input(step2->codeField())->setText(QStringLiteral("123456"));
        app.tapOn(step2->nextButton());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("验证码错误"));
        QCOMPARE(ScreenFixture::topScreen(), step2);
    }
};

QTEST_MAIN(TestPasswordReset)
#include "tst_passwordreset.moc"
