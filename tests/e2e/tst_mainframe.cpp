/*
 * Drives the main frame through a LoginSession that couples an in-process server with the app, and
 * checks its tabs, its badge and its polling. A session is built afresh for each test, with the
 * server up before the app, and the test then logs in itself. mobile() and the helpers built on it
 * read the signed-in user, so they need that login first. For the badge, records inserted into the
 * server's database come back through the frame's poll and are weighed against a stored seen
 * count.
 */
#include "LoginSession.h"

#include "home/BottomMenuUI.h"
#include "home/HomeFragment.h"
#include "shell/BaseFragment.h"

#include <QDateTime>
#include <QtTest>

class TestMainFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginSession> s;

    static MainActivity *frame() { return LoginSession::mainScreen(); }
    static BottomMenuUI *button(int i) { return frame()->menuButton(i); }

    QString mobile() const { return Global::v_loginUser().value("mobile").toString(); }

    int clockInTotal() {
        const QJsonObject answer = s->server.postAs(
            Global::v_loginUser().value("user").toString(), QStringLiteral("getTabackList"),
            {{"mobile", mobile()}, {"p", "1"}, {"rows", "2"}});
        // The answer's "rows" is the count itself, unlike the "rows" sent in the request. Going
        // through QVariant accepts a number or a numeric string; a missing field gives 0.
        return answer.value("rows").toVariant().toInt();
    }

    void addClockIns(int n) {
        Database *db = s->server.server().database();
        // All n records go to one pupil, found by either parent's number.
        const QVariant pupil = db->scalar(
            QStringLiteral("SELECT id FROM pupils WHERE mobile1 = ? OR mobile2 = ? LIMIT 1"),
            {mobile(), mobile()});
        for (int i = 0; i < n; ++i)
            db->insert(QStringLiteral("INSERT INTO clockins (pupil_id, card_no, dateline)"
                                      " VALUES (?, 'X1', ?)"),
                       {pupil, QDateTime::currentSecsSinceEpoch()});
    }

    // Waits for the next poll answer to reach the badge.
    static bool nextPoll() {
        // The spy is made inside the call, so it counts only answers signalled from here on; a
        // timeout returns false.
        QSignalSpy polled(frame(), &MainActivity::polled);
        return polled.wait(5000);
    }

private slots:
    void init() {
        s = std::make_unique<LoginSession>();
        QVERIFY(s->startServer());
        QVERIFY(s->startApp());
    }
    // Resetting here destroys the old session before init() builds the next, so two never exist
    // side by side.
    void cleanup() { s.reset(); }

    void tabsTitlesAndPictures() {
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        QCOMPARE(frame()->selectedTab(), 0);
        QVERIFY(!frame()->backBox()->isVisible());
        const QStringList titles{"Kidlark", "消息", "通讯录"};
        const QStringList pictures{"drawable_navbar_home", "drawable_navbar_msg",
                                   "drawable_navbar_phone"};
        // Tab 0 is already selected after login, so it comes last: that way each tap is a real
        // change.
        for (int i : {1, 2, 0}) {
            s->app->tapOn(button(i));
            QCOMPARE(frame()->selectedTab(), i);
            QCOMPARE(frame()->title(), titles.at(i));
            for (int j = 0; j < MainActivity::PageCount; ++j) {
                QCOMPARE(frame()->page(j)->isVisible(), j == i);
                QCOMPARE(button(j)->isActive(), j == i);
                QCOMPARE(button(j)->picture(),
                         j == i ? pictures.at(j) : pictures.at(j) + QStringLiteral("_s"));
                QCOMPARE(button(j)->caption()->textFormat().color,
                         j == i ? BottomMenuUI::CaptionOrange : BottomMenuUI::CaptionGrey);
            }
        }
        // Settings is no tab: the page and its button stay as they were.
        s->app->tapOn(button(2));
        s->app->tapOn(button(3));
        QCOMPARE(frame()->selectedTab(), 2);
        QVERIFY(frame()->page(2)->isVisible());
        QVERIFY(button(2)->isActive());
        QVERIFY(!button(3)->isActive());
        QCOMPARE(button(3)->picture(), QStringLiteral("drawable_navbar_set_s"));
        QCOMPARE(frame()->title(), QStringLiteral("通讯录"));
    }

    void badgeCountsNewClockIns() {
        MainActivity::setPollInterval(20);
        QVERIFY(s->logIn(QStringLiteral("parent3")));
        const QString seenKey = MainActivity::notifyNumKey(mobile());
        QVERIFY(!button(1)->numShown());

        // Nothing seen yet: every record counts.
        const int total = clockInTotal();
        QVERIFY(total > 0);
        QVERIFY(nextPoll());
        QVERIFY(button(1)->numShown());
        QCOMPARE(button(1)->numText(), QString::number(total));

        // All seen: no badge; two more arrive: 2.
        ShareObjectManager::update(seenKey, total);
        QVERIFY(nextPoll());
        QVERIFY(!button(1)->numShown());
        addClockIns(2);
        QVERIFY(nextPoll());
        QVERIFY(button(1)->numShown());
        QCOMPARE(button(1)->numText(), QStringLiteral("2"));
        s->app->screenshot(QStringLiteral("home_parent_badge"));

        // A seen count above the total also hides it.
        ShareObjectManager::update(seenKey, total + 5);
        // The server now holds total + 2, so the seen count is 3 above it: with 7 records at
        // first, 9 - 12 = -3, and no badge may show.
        QVERIFY(nextPoll());
        QVERIFY(!button(1)->numShown());
    }

    void pollStopsWithTheFrame() {
        MainActivity::setPollInterval(20);
        QVERIFY(s->logIn(QStringLiteral("parent3")));
        QVERIFY(frame()->pollActive());
        LoginSession::logOut();
        QVERIFY(!frame()->opened());
        QVERIFY(!frame()->pollActive());
        QVERIFY(LoginSession::loginScreen()->opened());

        // The next login starts the frame over on the home tab.
        QVERIFY(s->logIn(QStringLiteral("teacher1")));
        QCOMPARE(frame()->selectedTab(), 0);
        QVERIFY(frame()->pollActive());
    }
};

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
