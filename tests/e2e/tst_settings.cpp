/*
 * Checks the settings screen and what it leads to: the notification switch, the password change,
 * the logout and the version check. The screens work on values shared through ShareObjectManager,
 * such as LoginAuto and LoginPwd, and the login screen reads them when it opens, so a logout or a
 * password change decides there whether the application logs in again by itself. Most tests run
 * against the local server; the version tests point the configuration at a small loopback server
 * to control its answer. Screen objects are reused between openings, so a pointer taken once still
 * serves after finish().
 */
#include "AppFixture.h"
#include "ClientConfig.h"
#include "DebugLogCapture.h"
#include "LoopbackHttpServer.h"
#include "ScreenFixture.h"

#include "account/EditPwdStep3Activity.h"
#include "account/LoginActivity.h"
#include "account/SettingActivity.h"
#include "dialogs/NewVersionDialog.h"
#include "home/BottomMenuUI.h"
#include "home/MainActivity.h"
#include "net/HttpRequest.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"
#include "shell/ShellTimings.h"
#include "web/WebViewActivity.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiSwitch.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/Stage.h"

#include <QtTest>

namespace {

// Fills the fields from top to bottom. For a change these are the old password, the new one and
// its confirmation.
void fill(EditPwdStep3Activity *s, const QString &a, const QString &b, const QString &c) {
    s->field(0)->textInput()->setText(a);
    s->field(1)->textInput()->setText(b);
    s->field(2)->textInput()->setText(c);
}

// The remembered settings of an earlier login with both boxes ticked.
void rememberLogin(const QString &account, const QString &password) {
    // With both values true and a password stored, the login screen logs in by itself when it
    // opens, so the stored password has to be the valid one.
    ShareObjectManager::update(QStringLiteral("LoginUser"), account);
    ShareObjectManager::update(QStringLiteral("LoginRemeber"), true);
    ShareObjectManager::update(QStringLiteral("LoginAuto"), true);
    ShareObjectManager::updatePassword(password);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void passwordChecksInTheOrderTheScreenTellsThem_data() {
        // The meaning of the three texts depends on the type. For 1, the change, they are the old
        // password, the new one and the confirmation; for 2, the reset, the new one and the
        // confirmation, with the third unused. An empty message means that the check passed.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("message");
        QTest::newRow("change: no old") << 1 << ""
                                        << ""
                                        << ""
                                        << "请填写原密码";
        // Both later fields are empty, and only the first of them is told.
        QTest::newRow("change: new before confirmation") << 1 << "a"
                                                         << ""
                                                         << ""
                                                         << "请填写新密码";
        QTest::newRow("change: no confirmation") << 1 << "a"
                                                 << "b"
                                                 << ""
                                                 << "请确认新密码";
        QTest::newRow("change: mismatch") << 1 << "a"
                                          << "b"
                                          << "c"
                                          << "新密码确认错误";
        // Passwords are compared without trimming, so "b " and "b" do not match.
        QTest::newRow("change: spaces count") << 1 << "a"
                                              << "b "
                                              << "b"
                                              << "新密码确认错误";
        QTest::newRow("change: passes") << 1 << "a"
                                        << "b"
                                        << "b"
                                        << "";
        QTest::newRow("reset: no new") << 2 << ""
                                       << ""
                                       << ""
                                       << "请填写新密码";
        QTest::newRow("reset: no confirmation") << 2 << "b"
                                                << ""
                                                << ""
                                                << "请确认新密码";
        QTest::newRow("reset: mismatch") << 2 << "b"
                                         << "c"
                                         << ""
                                         << "新密码确认错误";
        // The reset hides the third field, so its empty text must not count as missing.
        QTest::newRow("reset: passes without a third") << 2 << "b"
                                                       << "b"
                                                       << ""
                                                       << "";
    }
    void passwordChecksInTheOrderTheScreenTellsThem() {
        QFETCH(int, type);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        QFETCH(QString, message);
        QCOMPARE(EditPwdStep3Activity::check(type, first, second, third), message);
    }

    void texts() {
        QCOMPARE(SettingActivity::accountLine("teacher1", "李静"),
                 QStringLiteral("当前账号:teacher1  姓名:李静"));
        QCOMPARE(NewVersionDialog::question("V1.0.2"),
                 QStringLiteral("发现新版本V1.0.2,是否更新？"));
    }

    void settingsShowTheAccountAndSwitchNotifications() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        // The first opening must find no stored value, since the test relies on absent being shown
        // as on.
        QVERIFY(!ShareObjectManager::read(SettingActivity::NotifyKey).isValid());
        // Drops the calls made during start and login, so that the later comparisons see only
        // those of the settings screen.
        f.app().backgroundCalls().clear();

        // The fourth button of the bottom menu.
        f.tapOn(Global::activity<MainActivity>()->menuButton(3));
        auto *s = Global::activity<SettingActivity>();
        QCOMPARE(ScreenFixture::topScreen(), s);
        QCOMPARE(s->title(), QStringLiteral("设置"));
        QCOMPARE(s->accountText()->text(), QStringLiteral("当前账号:teacher1  姓名:李静"));
        QVERIFY(s->notifySwitch()->isChecked()); // absent means on
        QVERIFY(!s->row(4)->isVisible());        // the version row is built, not shown
        QVERIFY(f.app().backgroundCalls().isEmpty());
        f.screenshot("settings");

        f.tapOn(s->notifySwitch());
        QVERIFY(!s->notifySwitch()->isChecked());
        // Compared with a QVariant that holds false, because a missing value would also read as
        // false through toBool().
        QCOMPARE(ShareObjectManager::read(SettingActivity::NotifyKey), QVariant(false));
        // The rest of the row switches too.
        f.tap(s->row(2)->mapToScene(QPointF(20, s->row(2)->height() / 2)));
        QVERIFY(s->notifySwitch()->isChecked());
        QCOMPARE(ShareObjectManager::read(SettingActivity::NotifyKey), QVariant(true));
        // Two switches, two calls, in their order: a tap on the row must switch once, not twice.
        QCOMPARE(f.app().backgroundCalls(), QStringList({"service:false", "service:true"}));

        // Stored off, the next opening shows off without telling the service again.
        f.tapOn(s->notifySwitch());
        s->finish();
        // The third switch made a call of its own. It is cleared here, so a call found after the
        // next opening could only come from showing the stored state.
        f.app().backgroundCalls().clear();
        Global::openActivity<SettingActivity>();
        QVERIFY(!s->notifySwitch()->isChecked());
        QVERIFY(f.app().backgroundCalls().isEmpty());

        // "关于我们": the platform's home page.
        f.tapOn(s->row(3));
        auto *web = Global::activity<WebViewActivity>();
        QCOMPARE(ScreenFixture::topScreen(), web);
        QCOMPARE(web->title(), QStringLiteral("平台主页"));
        QCOMPARE(web->url().toString(), Global::DOMAIN() + QStringLiteral("/Wap/index"));
        web->finish();

        // "修改密码": the change, not the reset.
        f.tapOn(s->row(1));
        auto *change = Global::activity<EditPwdStep3Activity>();
        QCOMPARE(ScreenFixture::topScreen(), change);
        // The caption and the visible third field tell the two uses of this screen apart: the
        // reset asks for the new password first and hides the third field.
        QCOMPARE(change->field(0)->caption()->text(), QStringLiteral("填写原密码"));
        QVERIFY(change->field(2)->isVisible());
    }

    void onIOSTheSwitchOnlyStoresItsState() {
        ScreenFixture::Options options;
        options.width = 640;
        options.height = 1136;
        // The system description makes the application take itself for an iPhone; the rest of the
        // test is the same tap as above.
        options.osDescription = QStringLiteral("iPhone OS 8.1 iPhone7,2");
        ScreenFixture f(options);
        QVERIFY(f.start());
        f.app().backgroundCalls().clear();
        auto *s = f.open<SettingActivity>();
        f.tapOn(s->notifySwitch());
        QCOMPARE(ShareObjectManager::read(SettingActivity::NotifyKey), QVariant(false));
        // The same tap gave "service:false" in the test before; here the value is stored and no
        // call follows.
        QVERIFY(f.app().backgroundCalls().isEmpty());
    }

    void logOutAndLogInAsAnotherUser() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        auto *login = Global::activity<LoginActivity>();
        auto *main = Global::activity<MainActivity>();
        // Turned on so that the logout has something to turn off. If it stayed on, the login
        // screen could log the user straight in again.
        ShareObjectManager::update(QStringLiteral("LoginAuto"), true);
        Global::openActivity<SettingActivity>();
        auto *s = Global::activity<SettingActivity>();
        // Made before the tap, because the login screen may show its settings while the tap is
        // still being handled.
        QSignalSpy shown(login, &LoginActivity::settingsShown);
        f.tapOn(s->logoutButton());

        QCOMPARE(ScreenFixture::topScreen(), login);
        QVERIFY(!s->opened());
        QVERIFY(!main->opened());
        // The closed frame must also stop polling, as the session it would use has ended.
        QVERIFY(!main->pollActive());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginAuto")), QVariant(false));
        QVERIFY(Session::current().token().isEmpty());
        // No automatic login: the box shows what is stored now.
        QVERIFY(shown.count() == 1 || shown.wait(5000));
        QVERIFY(!login->autoBox()->isChecked());
        QVERIFY(!main->opened());

        QSignalSpy loggedIn(login, &LoginActivity::loggedIn);
        login->accountInput()->setText(QStringLiteral("parent2"));
        login->passwordInput()->setText(QStringLiteral("123456"));
        f.tapOn(login->loginButton());
        QVERIFY(loggedIn.wait(10000));
        QCOMPARE(ScreenFixture::topScreen(), main);
        Global::openActivity<SettingActivity>();
        // The same screen object showed teacher1 before, so the line must be built anew at each
        // opening.
        QCOMPARE(s->accountText()->text(), QStringLiteral("当前账号:parent2  姓名:陈静"));
    }

    void changeThePasswordAndLogInWithTheNewOne() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        // The old password is stored with both boxes ticked. After the change the automatic login
        // can succeed only if the stored password was replaced as well.
        rememberLogin(QStringLiteral("teacher1"), QStringLiteral("123456"));
        auto *login = Global::activity<LoginActivity>();
        Global::openActivity<SettingActivity>();
        f.tapOn(Global::activity<SettingActivity>()->row(1));
        auto *s = Global::activity<EditPwdStep3Activity>();
        QCOMPARE(s->title(), QStringLiteral("修改密码"));
        f.screenshot("password_change");

        // Refused: the server's word, and the fields keep what was typed.
        QSignalSpy submitted(s, &EditPwdStep3Activity::submitted);
        // Only the old password is wrong. The new one matches its confirmation, so the checks on
        // the device pass and the refusal comes from the server.
        fill(s, QStringLiteral("wrong"), QStringLiteral("新的 密码"), QStringLiteral("新的 密码"));
        f.tapOn(s->confirmButton());
        QVERIFY(submitted.wait(10000));
        QCOMPARE(submitted.last().at(0).toBool(), false);
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("原密码错误"));
        QCOMPARE(s->field(1)->textInput()->text(), QStringLiteral("新的 密码"));
        QCOMPARE(ScreenFixture::topScreen(), s);

        // Accepted: back at the login screen, which logs in by itself with the new password.
        QSignalSpy loggedIn(login, &LoginActivity::loggedIn);
        // The other two fields still hold the new password from the refused attempt, so correcting
        // the first is enough.
        s->field(0)->textInput()->setText(QStringLiteral("123456"));
        f.tapOn(s->confirmButton());
        QVERIFY(submitted.wait(10000));
        QVERIFY(submitted.last().at(0).toBool());
        QVERIFY(!s->opened());
        // The test taps nothing on the login screen: this login comes from the stored settings
        // alone.
        QVERIFY(loggedIn.wait(10000));
        QCOMPARE(ScreenFixture::topScreen(), Global::activity<MainActivity>());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginPwd")).toString(),
                 QStringLiteral("新的 密码"));
        // The login without a password given, which worked for the old one, now comes back empty,
        // and the new password is accepted.
        QVERIFY(f.server().login("teacher1").isEmpty());
        QCOMPARE(f.server().login("teacher1", "新的 密码")["user"].toString(),
                 QStringLiteral("teacher1"));
    }

    void aChangeForgetsAPasswordNotToBeRemembered() {
        ScreenFixture f("parent3");
        QVERIFY(f.start());
        // With remembering off, the change must not leave the new password in the store. The login
        // screen then stays on top and waits for the user.
        ShareObjectManager::update(QStringLiteral("LoginRemeber"), false);
        Global::openActivity<EditPwdStep3Activity>(EditPwdStep3Param::change().toParam());
        auto *s = Global::activity<EditPwdStep3Activity>();
        QSignalSpy submitted(s, &EditPwdStep3Activity::submitted);
        fill(s, QStringLiteral("123456"), QStringLiteral("abc"), QStringLiteral("abc"));
        f.tapOn(s->confirmButton());
        QVERIFY(submitted.wait(10000));
        QCOMPARE(ScreenFixture::topScreen(), Global::activity<LoginActivity>());
        // The text is compared after toString(), so a removed value and an empty one both pass.
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginPwd")).toString(), QString());
        // The frame stays below until the next login opens it again.
        QVERIFY(Global::activity<MainActivity>()->opened());
    }

    void versionOfTheLocalServerIsTheOwn() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        Global::openActivity<SettingActivity>();
        auto *s = Global::activity<SettingActivity>();
        QSignalSpy checked(s, &SettingActivity::versionChecked);
        s->checkVersion();
        // This message stands there as soon as the check starts; the result replaces it once the
        // answer has come.
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("检查新版本中"));
        QVERIFY(checked.wait(10000));
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("当前为最新版本"));
        QVERIFY(!f.app().stage().isOnDisplay(Global::dialog<NewVersionDialog>()));
    }

    void versionFileComparedWhole_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("offered");
        // The file's text is compared with the own version character by character, not as a
        // number. Anything that differs is offered as new, even the same version followed by a
        // line break, so the file must hold the bare version only.
        QTest::newRow("equal") << QByteArray("V1.0.1") << false;
        QTest::newRow("newer") << QByteArray("V1.0.2") << true;
        QTest::newRow("line break after it") << QByteArray("V1.0.1\n") << true;
        QTest::newRow("space before it") << QByteArray(" V1.0.1") << true;
    }
    void versionFileComparedWhole() {
        QFETCH(QByteArray, file);
        QFETCH(bool, offered);
        // The rows are written for this version. When it changes they have to change too, and this
        // line fails first to say so.
        QCOMPARE(Global::VERSION(), QStringLiteral("V1.0.1"));
        // The server and the folder with the configuration are declared before the application, so
        // they outlast it.
        LoopbackHttpServer site;
        site.answer(200, file, "text/plain; charset=utf-8");
        QTemporaryDir dir;
        AppFixture app(
            {.configFile = ClientConfig::write(
                 dir.filePath("kidlark.ini"), {{"version_uri", site.baseUrl() + "/version.txt"}})});
        QVERIFY(app.startUp());
        Global::openActivity<SettingActivity>();
        auto *s = Global::activity<SettingActivity>();
        QSignalSpy checked(s, &SettingActivity::versionChecked);
        // The capture starts before the check, so the result is found in the log whichever way it
        // goes.
        DebugLogCapture log;
        s->checkVersion();
        QVERIFY(checked.wait(10000));
        QCOMPARE(site.requests().last().method, QByteArray("GET"));
        QCOMPARE(site.requests().last().path, QByteArray("/version.txt"));
        auto *dialog = Global::dialog<NewVersionDialog>();
        // One comparison serves both outcomes: the dialog is on display exactly when the row
        // expects an offer.
        QCOMPARE(app.stage().isOnDisplay(dialog), offered);
        QVERIFY(log.contains(offered ? "发现新版本" : "当前为最新版本"));
        if (!offered) {
            QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("当前为最新版本"));
            return;
        }
        // The question repeats the file's text as received, with its line break or leading space.
        QCOMPARE(dialog->questionText()->text(),
                 NewVersionDialog::question(QString::fromUtf8(file)));
        // The rows share one picture name, so only one of them takes the picture.
        if (file == "V1.0.2")
            app.screenshot("version_dialog");
        // "更新" leads nowhere yet; "取消" closes.
        app.tapOn(dialog->updateButton());
        QVERIFY(app.stage().isOnDisplay(dialog));
        app.tapOn(dialog->cancelButton());
        QVERIFY(!app.stage().isOnDisplay(dialog));
    }

    void versionFileThatDoesNotAnswer() {
        LoopbackHttpServer site;
        site.neverAnswer();
        QTemporaryDir dir;
        AppFixture app(
            {.configFile = ClientConfig::write(
                 dir.filePath("kidlark.ini"), {{"version_uri", site.baseUrl() + "/version.txt"}})});
        QVERIFY(app.startUp());
        // Two short times keep the test quick: the request gives up after 200 ms, and a message
        // closes by itself after 100 ms. Both are set before the check starts.
        HttpRequest::setTimeout(200);
        ShellTimings::current().msgAutoCloseMs = 100;
        Global::openActivity<SettingActivity>();
        auto *s = Global::activity<SettingActivity>();
        QSignalSpy checked(s, &SettingActivity::versionChecked);
        DebugLogCapture log;
        s->checkVersion();
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("检查新版本中"));
        // A timeout gives no versionChecked signal, unlike the SMS request in the password reset,
        // so the line in the log is what the test waits for. Only after it does the empty spy
        // prove anything.
        QTRY_VERIFY(log.contains("http timed out"));
        QVERIFY(checked.isEmpty());
        QVERIFY(!app.stage().isOnDisplay(Global::dialog<NewVersionDialog>()));
        // The message goes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(ScreenFixture::shownMessage().isEmpty(), 5000);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
