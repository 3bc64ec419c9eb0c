/*
 * Drives screens, dialogs and messages through Global and checks what ends up on the stage. For
 * each test, init builds a fresh application, starts it and registers two counting screens and two
 * dialogs; the login screen is then already open at the bottom of the stack, and cleanup destroys
 * the application afterwards. The tests compare the stacking order of the root item's children
 * with the counters that the helper screens keep in their init and onDispose hooks. Expected
 * positions and sizes are worked out for a stage of 540 by 960.
 */
#include "AppFixture.h"

#include "account/LoginActivity.h"
#include "shell/BaseActivity.h"
#include "shell/BaseDialog.h"
#include "shell/BaseFragment.h"
#include "shell/Global.h"
#include "shell/LoadingUI.h"
#include "shell/ShellTimings.h"

#include "toolkit/MiText.h"
#include "toolkit/NativeText.h"
#include "toolkit/Stage.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

// A screen that counts its openings and closings.
class CountingActivity : public BaseActivity {
public:
    int inits = 0;
    int disposals = 0;
    // Copied inside init, so a test can prove that the parameter was already set when init ran,
    // not merely that it was set by the time the opening returned.
    QVariant paramAtInit;
    void init() override {
        BaseActivity::init();
        ++inits;
        paramAtInit = param;
    }

protected:
    // Reached both through finish() and through Global::closeAllActivities(), so a screen that was
    // closed twice would show up here as a count of 2.
    void onDispose() override { ++disposals; }
};
// Screens are looked up by their C++ type, so two empty subclasses are enough to get two separate
// screens that share the counting code.
class FirstActivity : public CountingActivity {};
class SecondActivity : public CountingActivity {};
// Used just as a template argument; no object of it is created, so a lookup by this type has to
// come back empty.
class NeverRegisteredActivity : public CountingActivity {};

// A screen with a native multi-line field, set as the current one while it is open.
class NoteActivity : public BaseActivity {
public:
    NativeText *note = nullptr;
    void init() override {
        BaseActivity::init();
        // init runs at every opening while the object lives on, so the field is created the first
        // time and reused later. Without the check, each reopening would add another field on top
        // of the last.
        if (!note) {
            note = addChild(new NativeText(3));
            note->setPos(20, Global::calH(0.2));
            note->setWidth(300);
        }
        // Stands outside the check because onDispose clears the current field: a reopened screen
        // has to announce it again.
        Global::setCurNativeText(note);
    }

protected:
    // Global must not go on treating the field of a closed screen as the current one;
    // nativeFieldHiddenWhileDialogShows checks that the pointer is null after finish().
    void onDispose() override { Global::setCurNativeText(nullptr); }
};

class ChoiceDialog : public BaseDialog {
public:
    int inits = 0;
    ChoiceDialog() : BaseDialog(0.8, 0.4) { setBackground(Palette::White); }
    void init() override { ++inits; }
    // Stands in for a user's choice by calling the stored callback directly with two values, a
    // name and the index. It does not test the callback first, so a test must have shown the
    // dialog with one before calling this.
    void choose(int index) { selectedFunc({QStringLiteral("list"), index}); }
};
class MenuDialog : public BaseDialog {
public:
    MenuDialog() : BaseDialog(0.4, 0.3) {
        setBackground(Palette::White);
        // Switches the dialog from the centred place to the one under the title bar at the right
        // edge, and leaves the mask behind it clear instead of dimmed.
        top = true;
    }
};
class NeverRegisteredDialog : public BaseDialog {
public:
    NeverRegisteredDialog() : BaseDialog(0.5, 0.5) {}
};

// Builds the parameter the tests hand to a screen or dialog: params(2) becomes a map with "id" set
// to 2, read back with param.toMap().value("id").
QVariantMap params(int id) {
    return {{QStringLiteral("id"), id}};
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    // Both pointers are the ones registration returned. They are assigned again before each test
    // and are not deleted here.
    FirstActivity *first = nullptr;
    SecondActivity *second = nullptr;

    // Qt lists child items in stacking order, lowest first, so the last one is what the user sees
    // on top. The list must not be empty when this is called; the tests always have at least one
    // screen open at that point.
    QGraphicsItem *topItem() { return app->stage().root()->childItems().last(); }
    bool onDisplay(const QGraphicsItem *item) { return app->stage().isOnDisplay(item); }

private slots:
    void init() {
        app = std::make_unique<AppFixture>();
        // On failure QVERIFY returns from init and Qt Test skips the test itself, so no test runs
        // with the screens unregistered.
        QVERIFY(app->startUp());
        first = Global::registerActivity(new FirstActivity());
        second = Global::registerActivity(new SecondActivity());
        Global::registerDialog(new ChoiceDialog());
        Global::registerDialog(new MenuDialog());
    }
    // Qt Test calls this after a failed test too, so the next one does not inherit its open
    // screens.
    void cleanup() { app.reset(); }

    // Opens first, second, then first again. The last step must reuse the registered object: inits
    // reaches 2, the id seen in init is 2 rather than 1, and the root holds the screen once
    // instead of twice.
    void openMovesTheOneInstanceToTheTop() {
        Global::openActivity<FirstActivity>(params(1));
        Global::openActivity<SecondActivity>();
        QCOMPARE(topItem(), second);
        QVERIFY(second->param.isNull());

        Global::openActivity<FirstActivity>(params(2));
        QCOMPARE(topItem(), first);
        QCOMPARE(first->inits, 2);
        QCOMPARE(first->paramAtInit.toMap().value("id").toInt(), 2);
        QCOMPARE(app->stage().root()->childItems().count(first), 1);
        // The login screen stays underneath until it is finished.
        QVERIFY(onDisplay(Global::activity<LoginActivity>()));
    }

    void finishRevealsTheScreenBelow() {
        Global::openActivity<FirstActivity>();
        Global::openActivity<SecondActivity>();
        second->finish();
        QVERIFY(!second->opened());
        QVERIFY(!onDisplay(second));
        QCOMPARE(second->disposals, 1);
        QCOMPARE(topItem(), first);
    }

    void backBoxFinishes() {
        Global::openActivity<FirstActivity>();
        // A tap on the back box has to go the same way as finish(): one disposal, and the screen
        // below, here the login screen, is on top again.
        app->tapOn(first->backBox());
        QVERIFY(!first->opened());
        QCOMPARE(first->disposals, 1);
        QCOMPARE(topItem(), Global::activity<LoginActivity>());
    }

    void unregisteredClassesDoNothing() {
        // Comparing the whole child list catches a stray item or mask as well as a change of
        // order. Three routes are tried: a screen type, a bare type index that is no screen at
        // all, and a dialog type.
        const auto before = app->stage().root()->childItems();
        Global::openActivity<NeverRegisteredActivity>(params(1));
        Global::openActivity(std::type_index(typeid(int)));
        Global::showDialog<NeverRegisteredDialog>([](const QVariantList &) {});
        QCOMPARE(app->stage().root()->childItems(), before);
        QVERIFY(!Global::currentDialog());
        QVERIFY(!Global::activity<NeverRegisteredActivity>());
    }

    void registeringAgainKeepsTheFirstInstance() {
        // The return value is the instance in force, which need not be the one passed in. Callers
        // therefore have to keep the returned pointer.
        QCOMPARE(Global::registerActivity(new FirstActivity()), first);
        QCOMPARE(Global::activity<FirstActivity>(), first);
    }

    void closeAllLeavesNoScreen() {
        Global::openActivity<FirstActivity>();
        Global::openActivity<SecondActivity>();
        Global::closeAllActivities();
        QCOMPARE(first->disposals, 1);
        QCOMPARE(second->disposals, 1);
        QVERIFY(!Global::activity<LoginActivity>()->opened());
        QVERIFY(!onDisplay(Global::activity<LoginActivity>()));
        // Closing takes screens off the stage but leaves them registered, so the login screen can
        // be opened again without a new registration.
        Global::openActivity<LoginActivity>();
        QCOMPARE(topItem(), Global::activity<LoginActivity>());
        QCOMPARE(first->disposals, 1); // closed screens are not finished twice
    }

    void centredDialogOverDimmingMask() {
        Global::openActivity<FirstActivity>();
        // The callback keeps a reference to this variable, and it is called as late as the
        // choose() at the end of the test.
        QVariantList chosen;
        Global::showDialog<ChoiceDialog>([&](const QVariantList &args) { chosen = args; },
                                         params(7));
        auto *dialog = Global::dialog<ChoiceDialog>();
        MiUI *mask = Global::dialogMask();
        QCOMPARE(Global::currentDialog(), dialog);
        QCOMPARE(topItem(), dialog);
        QVERIFY(onDisplay(mask));
        QCOMPARE(mask->alpha(), 0.7);
        QCOMPARE(dialog->x(), (540 - dialog->width()) / 2);
        QCOMPARE(dialog->y(), (960 - dialog->height()) / 2);
        QCOMPARE(dialog->param.toMap().value("id").toInt(), 7);
        QCOMPARE(dialog->inits, 1);
        app->screenshot(QStringLiteral("navigation_dialog_over_mask"));

        // A tap on the dialog itself keeps it; a tap on the mask closes it.
        app->tapOn(dialog);
        QVERIFY(onDisplay(dialog));
        app->tap({10, 10});
        QVERIFY(!onDisplay(dialog));
        QVERIFY(!onDisplay(mask));
        QCOMPARE(topItem(), first);

        // The dialog is already closed here. Its object and its callback outlive the closing, so
        // the choice still arrives.
        dialog->choose(3);
        QCOMPARE(chosen, (QVariantList{QStringLiteral("list"), 3}));
    }

    void nullCallbackKeepsTheEarlierOne() {
        int calls = 0;
        Global::showDialog<ChoiceDialog>([&](const QVariantList &) { ++calls; });
        Global::closeDialog();
        // Passes no callback, which must leave the counter from the first call in place; that is
        // why choose(0) still raises calls to 1. Neither call passes a parameter, so param is
        // null.
        Global::showDialog<ChoiceDialog>();
        Global::dialog<ChoiceDialog>()->choose(0);
        QCOMPARE(calls, 1);
        QVERIFY(Global::dialog<ChoiceDialog>()->param.isNull());
    }

    void topDialogHangsUnderTheTitleBar() {
        Global::openActivity<FirstActivity>();
        Global::showDialog<MenuDialog>();
        auto *menu = Global::dialog<MenuDialog>();
        // The menu touches the right edge of the stage, and its top lies at 960 * 0.08 = 76.8,
        // where the title bar ends.
        QCOMPARE(menu->x() + menu->width(), 540.0);
        QCOMPARE(menu->y(), 960 * 0.08);
        QCOMPARE(Global::dialogMask()->alpha(), 0.0);
        // Undimmed: the title bar's colour is untouched at the far left.
        QCOMPARE(app->grab().pixelColor(300, 10), QColor(0xF36C4F));
        // The clear mask still catches the tap that closes the menu.
        app->tap({100, 700});
        QVERIFY(!onDisplay(menu));
        // The tap closes the menu and goes no further: the screen beneath stays open.
        QVERIFY(first->opened());

        // The next centred dialog dims again.
        Global::showDialog<ChoiceDialog>();
        QCOMPARE(Global::dialogMask()->alpha(), 0.7);
    }

    void closeDialogWithNothingShown() {
        Global::openActivity<FirstActivity>();
        // Closing a dialog or hiding a message when there is none must leave the stage exactly as
        // it was, so callers need not check first.
        const auto before = app->stage().root()->childItems();
        Global::closeDialog();
        Global::hideMsg();
        QCOMPARE(app->stage().root()->childItems(), before);
    }

    void nativeFieldHiddenWhileDialogShows() {
        auto *screen = Global::registerActivity(new NoteActivity());
        Global::openActivity<NoteActivity>();
        QVERIFY(screen->note->field());
        QVERIFY(screen->note->field()->isVisible());
        Global::showDialog<ChoiceDialog>();
        // Showing a dialog hides the widget that was announced with setCurNativeText, and closing
        // the dialog brings it back. A screen that does not announce its field gets neither.
        QVERIFY(!screen->note->field()->isVisible());
        Global::closeDialog();
        QVERIFY(screen->note->field()->isVisible());
        screen->finish();
        QVERIFY(!Global::curNativeText());
    }

    void messageOverlay() {
        // A minute is far longer than the test takes, so the overlay cannot hide itself between
        // the checks.
        ShellTimings::current().msgAutoCloseMs = 60000;
        Global::showDialog<ChoiceDialog>();
        Global::showMsg(QStringLiteral("请输入账号"));
        LoadingUI *overlay = Global::loadingUI();
        QCOMPARE(topItem(), overlay);
        QCOMPARE(overlay->label()->text(), QStringLiteral("请输入账号"));
        // The box is the label plus a margin tied to the stage: 540 * 0.06 = 32.4 in width and 960
        // * 0.04 = 38.4 in height. Its lower edge ends 48 above the bottom, at 912.
        QCOMPARE(overlay->width(), overlay->label()->width() + 540 * 0.06);
        QCOMPARE(overlay->height(), overlay->label()->height() + 960 * 0.04);
        QCOMPARE(overlay->x(), (540 - overlay->width()) / 2);
        QCOMPARE(overlay->y() + overlay->height(), 960 - 960 * 0.05);
        app->screenshot(QStringLiteral("navigation_message_overlay"));

        // A message that stays cancels the earlier one's pending hide.
        Global::showMsg(QStringLiteral("加载中..."), false);
        QVERIFY(!overlay->autoClosePending());
        QVERIFY(onDisplay(overlay));
        Global::hideMsg();
        QVERIFY(!onDisplay(overlay));
    }

    void messageAutoCloseRestartsForEachMessage() {
        const int interval = 400;
        ShellTimings::current().msgAutoCloseMs = interval;
        Global::showMsg(QStringLiteral("first"));
        LoadingUI *overlay = Global::loadingUI();
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // Waits 200 of the 400 ms before the second message. If the first hide were still pending,
        // it would strike about 200 ms into the second message, well short of the 360 ms demanded
        // below.
        QTRY_VERIFY(sinceFirst.elapsed() >= interval / 2);
        Global::showMsg(QStringLiteral("second"));
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        // The first message's pending hide must not cut the second one short.
        QTRY_VERIFY_WITH_TIMEOUT(!onDisplay(overlay), interval * 4);
        QVERIFY(sinceSecond.elapsed() >= interval * 9 / 10); // coarse timers may be 5 % early
        QCOMPARE(overlay->label()->text(), QStringLiteral("second"));
    }

    void loadingLabelHidesItself() {
        // The short time lets the label's own timer hide it. The long one set further down rules
        // the timer out, so there the hiding can come from hideLoading() alone, which must stop
        // the timer as well.
        ShellTimings::current().loadingLabelMs = 50;
        Global::openActivity<FirstActivity>();
        first->showLoading();
        QVERIFY(first->loadingText()->isVisible());
        QCOMPARE(first->loadingText()->text(), QStringLiteral("加载中..."));
        QTRY_VERIFY(!first->loadingText()->isVisible());

        ShellTimings::current().loadingLabelMs = 60000;
        first->showLoading();
        QVERIFY(first->loadingTimerActive());
        first->hideLoading();
        QVERIFY(!first->loadingText()->isVisible());
        QVERIFY(!first->loadingTimerActive());
    }

    void tapVersusMove_data() {
        // The limit is 10 pixels on either axis and is itself still a tap; 11 pixels make it a
        // move, which must not click.
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("still") << QPointF(0, 0) << true;
        QTest::newRow("10 px down") << QPointF(0, 10) << true;
        QTest::newRow("10 px across") << QPointF(-10, 0) << true;
        QTest::newRow("11 px down") << QPointF(0, 11) << false;
        QTest::newRow("11 px across") << QPointF(11, 0) << false;
    }

    void tapVersusMove() {
        QFETCH(QPointF, offset);
        QFETCH(bool, clicked);
        Global::openActivity<FirstActivity>();
        MiUI *button = first->addUI(0.5, 0.1, Palette::Accent);
        button->setLocation(0.25, 0.4);
        button->setButtonMode(true);
        bool ran = false;
        button->clickFunc = [&](MiEvent &) { ran = true; };
        const QPointF from = app->centreOf(button);
        app->drag(from, from + offset);
        // The move flag and the click are opposites: a drag of 11 pixels sets the flag and
        // suppresses clickFunc. The button must be fully opaque after the release in both cases.
        QCOMPARE(Global::isMove(), !clicked);
        QCOMPARE(ran, clicked);
        QCOMPARE(button->alpha(), 1.0);
    }

    void baseFramesHaveTheirSizes() {
        Global::openActivity<FirstActivity>();
        // Qt compares floating-point values with a small tolerance, so products such as 960 * 0.08
        // need no rounding.
        QCOMPARE(first->titleLayout()->height(), 960 * 0.08);
        QCOMPARE(first->title(), QStringLiteral("Kidlark"));
        first->setTitle(QStringLiteral("设置"));
        QCOMPARE(first->title(), QStringLiteral("设置"));
        QCOMPARE(first->backBox()->width(), 540 * 0.2);
        // Measured without being added to a screen: the frame has its size, 540 by 796.8, from
        // construction on.
        BaseFragment page;
        QCOMPARE(page.width(), 540.0);
        QCOMPARE(page.height(), 960 * 0.83);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
