/*
 * Checks what the home screen offers to teachers and parents: which menu buttons are visible,
 * which class is named and what a tap asks to open. Every test gets a fresh LoginSession with
 * server and application, then logs in through a helper that replaces the screen's opening
 * function. Taps are thereby recorded as ScreenLink values in a shared list, which the tests read
 * instead of looking at target screens. The selected class comes from the login and is changed by
 * some tests through the dialog or the session itself.
 */
#include "LoginSession.h"
#include "shell/Session.h"

#include "dialogs/SelectClassDialog.h"
#include "home/HomeFragment.h"
#include "home/MainMenuUI.h"
#include "shell/DataManager.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiViewAdapter.h"
#include "toolkit/Stage.h"

#include <QJsonArray>
#include <QtTest>

class TestHome : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginSession> s;
    // Links in the order they were asked for since the last login.
    QList<ScreenLink> opened;

    // Looked up on each call, so no pointer to a screen is kept from one session to the next.
    HomeFragment *home() { return LoginSession::mainScreen()->homeFragment(); }

    // Has to be used for every login in a test. The list is cleared after logging in, so that
    // anything an earlier recorder caught on the way doesn't count.
    void logInRecording(const QString &account) {
        QVERIFY(s->logIn(account));
        opened.clear();
        home()->openFunc = [this](const ScreenLink &link) { opened << link; };
    }

    // Rows count from 1 but buttons from 0. Hidden buttons are skipped, so a caption's place in
    // the result can differ from its place in the menu.
    QStringList visibleCaptions() {
        QStringList captions;
        for (int row = 1; row <= 2; ++row)
            for (int i = 0; i < 4; ++i)
                if (home()->menuButton(row, i)->isVisible())
                    captions << home()->menuButton(row, i)->captionText();
        return captions;
    }

private slots:
    // Qt Test runs this before each test function and each data row. The server is started first
    // so that it is there when the application comes up.
    void init() {
        s = std::make_unique<LoginSession>();
        QVERIFY(s->startServer());
        QVERIFY(s->startApp());
    }
    // The session goes first, as its screen holds a function that writes to the list.
    void cleanup() {
        s.reset();
        opened.clear();
    }

    void teacherSeesEightButtons() {
        logInRecording(QStringLiteral("teacher1"));
        QCOMPARE(home()->visibleButtonCount(), 8);
        QCOMPARE(visibleCaptions(), (QStringList{"平台主页", "我的课程表", "考勤管理", "备忘录",
                                                 "班级成员", "班级通知", "班级相册", "营养食谱"}));
        QCOMPARE(home()->classText()->text(), QStringLiteral("晨星幼儿园大一班"));
        QVERIFY(!home()->moreArea()->isVisible());
        // The loading display has to be gone before the picture is taken.
        QTRY_VERIFY(!s->app->stage().isOnDisplay(Global::loadingUI()));
        s->app->screenshot(QStringLiteral("home_teacher"));
    }

    void parentSeesSixButtons() {
        logInRecording(QStringLiteral("parent3"));
        QCOMPARE(home()->visibleButtonCount(), 6);
        QCOMPARE(visibleCaptions(), (QStringList{"平台主页", "在线请假", "班级成员", "班级通知",
                                                 "班级相册", "营养食谱"}));
        // This place in the menu is shared: the timetable for teachers, online leave for parents.
        // Caption and picture both have to change with the role.
        QCOMPARE(home()->menuButton(1, 1)->picture(), QStringLiteral("drawable_circle_icon_13"));
        QCOMPARE(home()->classText()->text(), QStringLiteral("晨星幼儿园大一班"));
        QCOMPARE(home()->classText()->textFormat().color, HomeFragment::ClassColor);
        QVERIFY(home()->moreArea()->isVisible());
        QTRY_VERIFY(!s->app->stage().isOnDisplay(Global::loadingUI()));
        s->app->screenshot(QStringLiteral("home_parent"));

        // The next user on the device is a teacher: the full menu is back.
        LoginSession::logOut();
        logInRecording(QStringLiteral("teacher1"));
        QCOMPARE(home()->visibleButtonCount(), 8);
        // Button 1 of row 1 showed online leave a moment ago, so its caption must be set back and
        // not merely be made visible.
        QCOMPARE(home()->menuButton(1, 1)->captionText(), QStringLiteral("我的课程表"));
        QCOMPARE(home()->classText()->textFormat().color, HomeFragment::ClassColor);
    }

    void parentSwitchesClass() {
        logInRecording(QStringLiteral("parent1"));
        const QJsonArray classes = DataManager::classData();
        QCOMPARE(classes.size(), 2);
        QCOMPARE(home()->classText()->text(), QStringLiteral("晨星幼儿园大一班"));
        s->app->tapOn(home()->moreArea());
        auto *dialog = Global::dialog<SelectClassDialog>();
        QVERIFY(s->app->stage().isOnDisplay(dialog));
        QCOMPARE(dialog->data(), (QStringList{"晨星幼儿园大一班", "晨星幼儿园中二班"}));
        // The dialog can be on display before its rows exist, so the wait comes before the second
        // one is taken.
        QTRY_VERIFY(dialog->listView()->cells().size() >= 2);
        s->app->tapOn(dialog->listView()->cells().value(1));
        QVERIFY(!s->app->stage().isOnDisplay(dialog));
        // The class and its school must change together, both from the same record.
        QCOMPARE(Global::v_selectedClass(), classes.at(1)["cid"].toInt());
        QCOMPARE(Global::v_selectedSchool(), classes.at(1)["sid"].toInt());
        QCOMPARE(home()->classText()->text(), QStringLiteral("晨星幼儿园中二班"));
        // Choosing a class changes the home screen in place and opens nothing.
        QVERIFY(opened.isEmpty());
    }

    // Each row gives the account, the place in the menu, and the screen and title expected in the
    // link. An empty title also matches a link without one, since a missing value reads as an
    // empty string.
    void buttonsOpenTheirScreens_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("home page") << "teacher1" << 1 << 0 << "WebViewActivity"
                                   << "平台主页";
        QTest::newRow("timetable") << "teacher1" << 1 << 1 << "MyLessonActivity"
                                   << "";
        // Same place as the timetable above; only the account decides which of the two screens
        // opens.
        QTest::newRow("online leave") << "parent3" << 1 << 1 << "CheckAskForLeaveActivity"
                                      << "";
        QTest::newRow("attendance") << "teacher1" << 1 << 2 << "AttendanceActivity"
                                    << "";
        QTest::newRow("memos") << "teacher1" << 1 << 3 << "MemoActivity"
                               << "";
        QTest::newRow("members") << "parent3" << 2 << 0 << "PhoneActivity"
                                 << "";
        QTest::newRow("notices") << "teacher1" << 2 << 1 << "ClassNoticeActivity"
                                 << "";
        QTest::newRow("album") << "parent3" << 2 << 2 << "ClassPhotoActivity"
                               << "班级相册";
        QTest::newRow("cookbook") << "teacher1" << 2 << 3 << "CookBookActivity"
                                  << "";
    }
    void buttonsOpenTheirScreens() {
        QFETCH(QString, account);
        QFETCH(int, row);
        QFETCH(int, index);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        logInRecording(account);
        s->app->tapOn(home()->menuButton(row, index));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).screen, screen);
        QCOMPARE(opened.at(0).param.value("title").toString(), title);
        // Only the home page is a web page, so its link must also carry an address, built on the
        // configured domain.
        if (screen == QLatin1String("WebViewActivity"))
            QCOMPARE(opened.at(0).param.value("url").toString(),
                     Global::DOMAIN() + QStringLiteral("/Wap/index"));
    }

    // The second menu row depends on a class. Without one its four buttons answer with a message,
    // while the platform's home page in row 1 still opens.
    void withoutAClassOnlyTheDailyButtonsOpen() {
        logInRecording(QStringLiteral("parent3"));
        Session::current().setSelectedClass(0);
        for (int i = 0; i < 4; ++i) {
            // The message is the same for all four, so it is hidden before each tap to make each
            // button show its own.
            Global::hideMsg();
            s->app->tapOn(home()->menuButton(2, i));
            QCOMPARE(LoginSession::shownMessage(), QStringLiteral("您还未绑定班级"));
            QVERIFY(s->app->stage().isOnDisplay(Global::loadingUI()));
        }
        QVERIFY(opened.isEmpty());
        s->app->tapOn(home()->menuButton(1, 0));
        QCOMPARE(opened.size(), 1);
    }

    void parentWhoseClassIsNotListed() {
        logInRecording(QStringLiteral("parent3"));
        // classData() hands out a reference, so this empties the application's own list. init()
        // then has to run again for the screen to notice.
        DataManager::classData() = QJsonArray();
        home()->init();
        QCOMPARE(home()->classText()->text(), QStringLiteral("未绑定班级"));
        QCOMPARE(home()->classText()->textFormat().color, HomeFragment::NoClassColor);
        QVERIFY(!home()->moreArea()->isVisible());
        // The class of the login record still counts for the class buttons.
        QVERIFY(Global::v_selectedClass() != 0);
        // The tap goes through because the check is on the selected class, not on whether the
        // class list contains it.
        s->app->tapOn(home()->menuButton(2, 1));
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
