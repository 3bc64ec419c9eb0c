/*
 * Checks how the application comes up: the usable stage size for several device descriptions, the
 * splash and the delay before the login screen, the work done at start, and what is shown when
 * starting fails. Each test builds its own AppFixture, because size, description and delay are
 * given at construction. Most then call startUp() and look at the started application; two call
 * show() instead, to look at it before the start has run. Whatever the start reads, such as a
 * stored switch or the push hook, has to be set between those two steps.
 */
#include "AppFixture.h"

#include "account/LoginActivity.h"
#include "shell/AppMain.h"
#include "shell/BaseDialog.h"
#include "shell/DiagnosticText.h"
#include "shell/Global.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiImage.h"
#include "toolkit/Stage.h"

#include <QGraphicsRectItem>
#include <QResizeEvent>
#include <QtTest>
#include <stdexcept>

namespace {
// Both descriptions count as iOS, but they lay out differently: the first gets a band of 40 pixels
// at the top of the window, the second gets none.
const QString kIphone6 = QStringLiteral("iPhone OS 8.1 iPhone7,2");
const QString kIpad = QStringLiteral("iPhone OS 9.0 iPad5,3");

class AnyDialog : public BaseDialog {
public:
    AnyDialog() : BaseDialog(0.8, 0.3) { setBackground(Palette::White); }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void usableScreen_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("usableHeight");
        QTest::addColumn<bool>("backdrop");

        QTest::newRow("desktop") << QString() << 540 << 960 << 960 << false;
        QTest::newRow("Android") << "Linux 3.4.0 Android" << 720 << 1280 << 1280 << false;
        // The band takes 40 pixels from the height, 1136 - 40 = 1096, and the backdrop fills it.
        QTest::newRow("iPhone 6") << kIphone6 << 640 << 1136 << 1096 << true;
        QTest::newRow("iPad") << kIpad << 768 << 1024 << 1024 << false;
    }

    void usableScreen() {
        QFETCH(QString, description);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, usableHeight);
        QFETCH(bool, backdrop);
        AppFixture app({.width = width, .height = height, .osDescription = description});
        QVERIFY(app.startUp());
        QCOMPARE(Global::stageWidth(), width);
        QCOMPARE(Global::stageHeight(), usableHeight);
        // The window keeps the size it was started with.
        QCOMPARE(app.stage().size(), QSize(width, height));
        // Equal minimum and maximum sizes fix the window, which is what laterResizesChangeNothing
        // relies on.
        QCOMPARE(app.stage().minimumSize(), app.stage().maximumSize());

        auto *login = Global::activity<LoginActivity>();
        QVERIFY(login);
        // Screens start below the band, so the login screen moves down by the 40 pixels the usable
        // height has lost. Without a band there is no backdrop item at all.
        QCOMPARE(login->y(), backdrop ? 40.0 : 0.0);
        QCOMPARE(bool(Global::globalBack()), backdrop);
        if (backdrop) {
            app.screenshot(QStringLiteral("startup_iphone6_login_frame"));
            // The login banner reaches up into the band, so look at the backdrop without it.
            login->finish();
            const QImage shot = app.grab();
            // Row 20 is the middle of the band. The backdrop itself covers the full window, not
            // just the band, as the next check shows.
            QCOMPARE(shot.pixelColor(width / 2, 20), QColor(0xF36C4F));
            QCOMPARE(Global::globalBack()->rect(), QRectF(0, 0, width, height));
            Global::changeGlobalBack(0);
            QCOMPARE(app.grab().pixelColor(width / 2, 20), QColor(Qt::black));
        }
    }

    void laterResizesChangeNothing() {
        AppFixture app;
        QVERIFY(app.startUp());
        // The new size comes first and the old one second, so this event reports a turn from
        // portrait to landscape. It is sent without a real resize; the call after it tries a real
        // one, which the fixed window size refuses.
        QResizeEvent rotated(QSize(960, 540), QSize(540, 960));
        QCoreApplication::sendEvent(&app.stage(), &rotated);
        app.stage().resize(300, 400);
        QCOMPARE(Global::stageWidth(), 540);
        QCOMPARE(Global::stageHeight(), 960);
        QCOMPARE(app.stage().size(), QSize(540, 960));
    }

    void splashUntilDelayThenLogin() {
        // The delay leaves time to look at the state between showing the window and starting: the
        // size is known and the start is scheduled, but no login screen exists yet.
        AppFixture app({.splashDelayMs = 150});
        app.show();
        QVERIFY(app.appMain()->resized());
        QVERIFY(app.appMain()->startScheduled());
        QVERIFY(!Global::started());
        QVERIFY(!Global::activity<LoginActivity>());
        MiImage *splash = app.appMain()->splash();
        QVERIFY(splash && app.stage().isOnDisplay(splash));
        QCOMPARE(splash->width(), 270.0);
        QCOMPARE(splash->x(), (540 - splash->width()) / 2);
        QCOMPARE(splash->y(), (960 - splash->height()) / 2);
        QVERIFY(splash->hasImage());
        QVERIFY(!app.appMain()->diagnostic());
        app.screenshot(QStringLiteral("startup_splash"));

        // Runs the event loop until the delayed start has happened; nothing would move forward
        // without it.
        QTRY_VERIFY(Global::started());
        auto *login = Global::activity<LoginActivity>();
        QVERIFY(login && login->opened());
        QCOMPARE(app.stage().root()->childItems().last(), login);
        app.screenshot(QStringLiteral("startup_login_frame"));
    }

    void startRunsOnce() {
        AppFixture app;
        QVERIFY(app.startUp());
        auto *login = Global::activity<LoginActivity>();
        const auto children = app.stage().root()->childItems();
        // Copies of the child list and of the recorded calls are taken first, so a second start
        // that added a screen or called the service again would show as a difference.
        const QStringList calls = app.backgroundCalls();
        Global::start();
        QCOMPARE(Global::activity<LoginActivity>(), login);
        QCOMPARE(app.stage().root()->childItems(), children);
        QCOMPARE(app.backgroundCalls(), calls);
    }

    void backgroundServiceFollowsSwitch_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QVariant>("notify");
        QTest::addColumn<QStringList>("calls");

        // A switch that was never stored counts as on. On iOS the service is not called at all,
        // not even to turn it off.
        QTest::newRow("absent") << QString() << QVariant() << QStringList{"service:true"};
        QTest::newRow("on") << QString() << QVariant(true) << QStringList{"service:true"};
        QTest::newRow("off") << QString() << QVariant(false) << QStringList{"service:false"};
        QTest::newRow("iOS") << kIphone6 << QVariant(false) << QStringList{};
    }

    void backgroundServiceFollowsSwitch() {
        QFETCH(QString, description);
        QFETCH(QVariant, notify);
        AppFixture app({.osDescription = description});
        // An invalid variant means the row wants no stored value, so nothing is written. The write
        // must come before startUp(), which acts on the switch.
        if (notify.isValid())
            ShareObjectManager::update(QStringLiteral("NotifyEnabled"), notify);
        QVERIFY(app.startUp());
        QTEST(app.backgroundCalls(), "calls");
    }

    void backKeyEndsApplicationEverywhere() {
        AppFixture app;
        QVERIFY(app.startUp());
        // Neighbouring navigation keys must not quit; the count stays 0 until the Back key
        // arrives.
        QTest::keyClick(&app.stage(), Qt::Key_PageUp);
        QTest::keyClick(&app.stage(), Qt::Key_Escape);
        QCOMPARE(app.quitCount(), 0);
        QTest::keyClick(&app.stage(), Qt::Key_Back);
        QCOMPARE(app.quitCount(), 1);

        Global::registerDialog(new AnyDialog());
        Global::showDialog<AnyDialog>();
        // With a dialog open, Back still quits instead of closing the dialog. The key goes to the
        // viewport this time, so it must work from there too. The fixture counts the quits and the
        // test carries on, hence 2.
        QTest::keyClick(app.stage().viewport(), Qt::Key_Back);
        QCOMPARE(app.quitCount(), 2);
    }

    void pushRestartOnlyOnIos_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("restarts");
        QTest::newRow("desktop") << QString() << 0;
        QTest::newRow("iPad") << kIpad << 1;
    }

    void pushRestartOnlyOnIos() {
        QFETCH(QString, description);
        QFETCH(int, restarts);
        AppFixture app({.osDescription = description});
        int count = 0;
        // The hook must be in place before startUp(), which is where it is called, and it refers
        // to the local counter.
        AppMain::setPushRestart([&count] { ++count; });
        QVERIFY(app.startUp());
        QCOMPARE(count, restarts);
    }

    void failedStartShowsWhy() {
        AppFixture app({.osDescription = kIphone6});
        AppMain::setPushRestart([] { throw std::runtime_error("push service refused"); });
        app.show();
        DiagnosticText *diagnostic = app.appMain()->diagnostic();
        // The text is there as soon as show() returns, so the exception was caught while showing,
        // before the delayed start could be scheduled.
        QVERIFY(diagnostic);
        QVERIFY(app.stage().isOnDisplay(diagnostic));
        QCOMPARE(app.stage().root()->childItems().last(), diagnostic);
        QVERIFY(diagnostic->toPlainText().startsWith(QLatin1String("push service refused")));
        // The text fills the area below the band: 960 - 40 = 920.
        QCOMPARE(diagnostic->boxSize(), QSizeF(540, 920));
        QVERIFY(!app.appMain()->startScheduled());
        // Gives a start that was queued by mistake the chance to run, so that the next check means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(!Global::started());
        app.screenshot(QStringLiteral("startup_failed"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
