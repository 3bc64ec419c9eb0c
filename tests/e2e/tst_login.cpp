#include "LoginSession.h"
#include "StoreFiles.h"

#include "net/SocketAliveManager.h"
#include "shell/DataManager.h"

#include "toolkit/MiCheckBox.h"
#include "toolkit/MiImage.h"
#include "toolkit/Stage.h"

#include <QJsonArray>
#include <QtTest>

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginSession> s;

    // Reads a setting from the plain store; an invalid QVariant means that it was never written.
    static QVariant stored(const char *key) {
        return ShareObjectManager::read(QString::fromUtf8(key));
    }

private slots:
    // QTest runs this before each slot, and before each row of a data-driven one, so every refused
    // login also starts with empty settings.
    void init() {
        s = std::make_unique<LoginSession>();
        QVERIFY(s->startServer());
        QVERIFY(s->startApp());
    }
    // Runs after a failed test too, so a broken session does not reach the next one.
    void cleanup() { s.reset(); }

    void loginScreenLooksRight() {
        LoginActivity *login = LoginSession::loginScreen();
        QVERIFY(login->opened());
        QCOMPARE(login->loginButton()->text(), QStringLiteral("登  录"));
        QVERIFY(login->passwordInput()->displayAsPassword());
        // The banner covers the title bar.
        QVERIFY(login->banner()->height() > login->titleLayout()->height());
        login->accountInput()->setText(QStringLiteral("teacher1"));
        login->passwordInput()->setText(QStringLiteral("123456"));
        s->app->screenshot(QStringLiteral("login"));
        login->accountInput()->setText(QString());
        login->passwordInput()->setText(QString());
    }

    void teacherLogsIn() {
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        QVERIFY(!LoginSession::loginScreen()->opened());
        QVERIFY(Global::isTeacher());
        QCOMPARE(Global::v_loginUser().value("user").toString(), QStringLiteral("teacher1"));
        const QJsonArray classes = DataManager::classData();
        QCOMPARE(classes.size(), 1);
        QCOMPARE(classes.at(0)["title"].toString(), QStringLiteral("大一班"));
        QCOMPARE(classes.at(0)["stitle"].toString(), QStringLiteral("晨星幼儿园"));
        // Login selects the first class by itself; the user is not asked.
        QCOMPARE(Global::v_selectedClass(), classes.at(0)["cid"].toInt());
        QVERIFY(Global::v_selectedSchool() > 0);
        // The account name is stored even though remembering was not ticked; that box governs the
        // password.
        QCOMPARE(stored("LoginUser").toString(), QStringLiteral("teacher1"));
        QCOMPARE(stored("LoginRemeber").toBool(), false);
        // The chat keeper runs for the new user.
        QVERIFY(SocketAliveManager::running());
        // The desktop counts as Android: the background service learns the account.
        QCOMPARE(s->app->backgroundCalls().last(), QStringLiteral("send:teacher1"));
    }

    void teacherWithoutPupilsKeepsOwnClass() {
        // A class of its own with nobody in it yet.
        Database *db = s->server.server().database();
        // Any school will do, since the test looks just at the class.
        const QVariant sid = db->scalar(QStringLiteral("SELECT sid FROM classes LIMIT 1"));
        const qint64 cid = db->insert(
            QStringLiteral("INSERT INTO classes (sid, title) VALUES (?, ?)"), {sid, "小三班"});
        // Done before the login, which has to find the class through the teacher's own cid: no
        // pupil leads to it.
        db->execute(QStringLiteral("UPDATE members SET cid = ? WHERE username = 'teacher2'"),
                    {cid});
        QVERIFY(s->logIn(QStringLiteral("teacher2")));
        const QJsonArray classes = DataManager::classData();
        QCOMPARE(classes.size(), 1);
        QCOMPARE(classes.at(0)["cid"].toInt(), int(cid));
        QCOMPARE(classes.at(0)["title"].toString(), QStringLiteral("小三班"));
        QCOMPARE(Global::v_selectedClass(), int(cid));
    }

    void parentWithChildrenInTwoClasses() {
        QVERIFY(s->logIn(QStringLiteral("parent1")));
        QVERIFY(!Global::isTeacher());
        const QJsonArray classes = DataManager::classData();
        // One entry for each class the children are in, with the first of them selected.
        QCOMPARE(classes.size(), 2);
        QCOMPARE(classes.at(0)["title"].toString(), QStringLiteral("大一班"));
        QCOMPARE(classes.at(1)["title"].toString(), QStringLiteral("中二班"));
        QCOMPARE(Global::v_selectedClass(), classes.at(0)["cid"].toInt());
    }

    void refusedOrIncompleteLogins_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "teacher1"
                                        << "654321"
                                        << "账号或密码错误";
        QTest::newRow("unknown account") << "nobody"
                                         << "123456"
                                         << "账号或密码错误";
        QTest::newRow("no account") << ""
                                    << "123456"
                                    << "请输入账号";
        // The two cases with an empty field have messages of their own, which tell the missing
        // account from the missing password.
        QTest::newRow("no password") << "teacher1"
                                     << ""
                                     << "请输入密码";
        // Not trimmed: the spaces are part of what is hashed.
        QTest::newRow("password with spaces") << "teacher1"
                                              << " 123456 "
                                              << "账号或密码错误";
    }
    void refusedOrIncompleteLogins() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Global::hideMsg();
        s->typeAndTap(account, password);
        // Polled because a wrong password is known only once the server has answered.
        QTRY_COMPARE(LoginSession::shownMessage(), message);
        QVERIFY(s->app->stage().isOnDisplay(Global::loadingUI()));
        QVERIFY(LoginSession::loginScreen()->opened());
        QVERIFY(!LoginSession::mainScreen()->opened());
        // A refused login leaves no trace: not even the account name is stored.
        QVERIFY(!stored("LoginUser").isValid());
        QVERIFY(Global::v_loginUser().isEmpty());
    }

    void checkBoxes() {
        LoginActivity *login = LoginSession::loginScreen();
        MiCheckBox *remember = login->rememberBox();
        MiCheckBox *autoLogin = login->autoBox();
        QVERIFY(!remember->isChecked() && !autoLogin->isChecked());
        // Ticking the automatic login ticks remembering along with it, but the link works in that
        // direction only: unticking either box leaves the other as it was.
        s->app->tapOn(autoLogin->image());
        QVERIFY(autoLogin->isChecked());
        QVERIFY(remember->isChecked());
        s->app->tapOn(remember->image());
        QVERIFY(!remember->isChecked());
        QVERIFY(autoLogin->isChecked());
        s->app->tapOn(autoLogin->image());
        QVERIFY(!autoLogin->isChecked());
        QVERIFY(!remember->isChecked());
    }

    void rememberedAndAutomaticLoginSurviveARestart() {
        LoginActivity *login = LoginSession::loginScreen();
        // Just this one box is tapped; the stored LoginRemeber further down is true because the
        // other follows it.
        s->app->tapOn(login->autoBox()->image());
        QVERIFY(s->logIn(QStringLiteral("parent3")));
        QCOMPARE(stored("LoginRemeber").toBool(), true);
        QCOMPARE(stored("LoginAuto").toBool(), true);
        // The password goes to the credential store, not among the settings, and may be written
        // there after the login has finished.
        QTRY_COMPARE(s->keys->entries.value(ShareObjectManager::PasswordKey),
                     QStringLiteral("123456"));
        s->stopApp();
        // The password is not in the plain store's files.
        const QByteArray plain = storeFileBytesOf(s->profile.path());
        // Finding the account name proves that the right files were read; without it, not finding
        // the password would mean nothing.
        QVERIFY(plain.contains("parent3"));
        QVERIFY(!plain.contains("123456"));

        // A new run on the same device logs in by itself.
        QVERIFY(s->startApp());
        // Nothing is typed or tapped in this run: account, password and the automatic login all
        // come from what was stored.
        QTRY_VERIFY_WITH_TIMEOUT(LoginSession::mainScreen()->opened(), 10000);
        QCOMPARE(Global::v_loginUser().value("user").toString(), QStringLiteral("parent3"));
        QCOMPARE(LoginSession::loginScreen()->passwordInput()->text(), QStringLiteral("123456"));

        // After logout the settings stay, the automatic login does not.
        LoginSession::logOut();
        login = LoginSession::loginScreen();
        QVERIFY(login->opened());
        QVERIFY(!SocketAliveManager::running());
        // The password is filled in from the credential store, which may answer after the screen
        // has opened.
        QTRY_COMPARE(login->passwordInput()->text(), QStringLiteral("123456"));
        QVERIFY(login->rememberBox()->isChecked());
        // Left ticked, this box would log the user straight back in.
        QVERIFY(!login->autoBox()->isChecked());
        QVERIFY(!LoginSession::mainScreen()->opened());
        QVERIFY(DataManager::classData().isEmpty());
        // 0 stands for no class selected.
        QCOMPARE(Global::v_selectedClass(), 0);
    }

    void automaticLoginWithoutRememberedPasswordAsksForIt() {
        // init() has already started an app, and it must be gone before the settings are replaced.
        s->stopApp();
        // The callback writes the settings for the login screen to find: an automatic login with
        // no password kept. The checkboxes can reach this state too, by ticking the automatic
        // login and then unticking remembering.
        QVERIFY(s->startApp({}, [] {
            ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
            ShareObjectManager::update(QStringLiteral("LoginRemeber"), false);
            ShareObjectManager::update(QStringLiteral("LoginAuto"), true);
        }));
        QTRY_COMPARE(LoginSession::shownMessage(), QStringLiteral("请输入密码"));
        LoginActivity *login = LoginSession::loginScreen();
        QCOMPARE(login->accountInput()->text(), QStringLiteral("teacher1"));
        QVERIFY(login->opened());
    }

    void forgottenPasswordIsForgottenAtLogout() {
        // Remember unticked: the password typed for this session goes with it.
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        // Contrast with the remembered login, where the same key holds the password.
        QVERIFY(!s->keys->entries.contains(ShareObjectManager::PasswordKey));
        LoginSession::logOut();
        LoginActivity *login = LoginSession::loginScreen();
        QCOMPARE(login->accountInput()->text(), QStringLiteral("teacher1"));
        QCOMPARE(login->passwordInput()->text(), QString());
    }

    void loginWorksWithoutACredentialStore() {
        // Switched off before the restart, so the new app meets a store that does not work from
        // the beginning.
        s->keys->available = false;
        s->stopApp();
        QVERIFY(s->startApp());
        LoginActivity *login = LoginSession::loginScreen();
        s->app->tapOn(login->rememberBox()->image());
        // The login itself must succeed; failing to keep the password is reported separately and
        // afterwards.
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        QTRY_VERIFY(!ShareObjectManager::canRememberPassword());
        // The user is told, once, and the box no longer promises it.
        QTRY_COMPARE(LoginSession::shownMessage(), QStringLiteral("无法记住密码"));
        QVERIFY(!login->rememberBox()->isChecked());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginRemeber")).toBool(), false);
        LoginSession::logOut();
        s->app->tapOn(login->rememberBox()->image());
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        // The box unticking itself shows that saving has failed again. Only after that does the
        // missing message prove that the user is not told twice.
        QTRY_VERIFY(!login->rememberBox()->isChecked());
        QVERIFY(LoginSession::shownMessage() != QStringLiteral("无法记住密码"));
        s->stopApp();
        QVERIFY(s->startApp());
        login = LoginSession::loginScreen();
        // The signal may come during openActivity() or later, so the check below accepts one
        // already recorded before it starts to wait.
        QSignalSpy shown(login, &LoginActivity::settingsShown);
        // The settings screen was already shown by start-up; open it once more to wait on it.
        Global::openActivity<LoginActivity>();
        // Nothing to ask the credential store for now: shown at once.
        QVERIFY(!shown.isEmpty() || shown.wait());
        // The unticked box was stored as well, so the new run does not offer to remember again.
        QVERIFY(!login->rememberBox()->isChecked());
        QCOMPARE(login->accountInput()->text(), QStringLiteral("teacher1"));
        QCOMPARE(login->passwordInput()->text(), QString());
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
