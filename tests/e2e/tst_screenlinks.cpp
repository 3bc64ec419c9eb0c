// Every screen a link names (home buttons, feed rows, contacts entries and rows, the login
// screen's link, the settings tab) is a registered screen: a name that opens nothing fails
// here. Screens that later work will add are listed, and leave the list once registered.
#include "DebugLogCapture.h"
#include "ScreenFixture.h"

#include "account/LoginActivity.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneFragment.h"
#include "contacts/PhoneUI.h"
#include "home/BottomMenuUI.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "messages/MessageFragment.h"
#include "shell/BaseActivity.h"
#include "shell/ScreenLink.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Built by the issues still open; each leaves this list with its screen.
const QSet<QString> kNotYetBuilt = {};

// The names that were asked for and not found, from the navigation's debug line.
QSet<QString> missing(const DebugLogCapture &log) {
    static const QRegularExpression line(QStringLiteral("no screen registered as,(\\w+)"));
    QSet<QString> names;
    for (auto it = line.globalMatch(log.all()); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

void closeAllButMain() {
    for (BaseActivity *top = ScreenFixture::topScreen();
         top && top != Global::activity<MainActivity>(); top = ScreenFixture::topScreen())
        top->finish();
}

} // namespace

class TestScreenLinks : public QObject {
    Q_OBJECT

    // Taps every link a logged-in account can reach; returns the names nothing opened for.
    QSet<QString> tapEveryLink(ScreenFixture &f) {
        DebugLogCapture log;
        MainActivity *main = Global::activity<MainActivity>();
        HomeFragment *home = main->homeFragment();
        for (int row = 1; row <= 2; ++row)
            for (int i = 0; i < 4; ++i) {
                if (!home->menuButton(row, i)->isVisible())
                    continue;
                f.tapOn(home->menuButton(row, i));
                closeAllButMain();
            }
        // The settings tab.
        f.tapOn(main->menuButton(MainActivity::PageCount));
        closeAllButMain();

        // Every kind of feed row.
        for (const char *type : {"artic", "notice", "cardinfo", "chatuser", "chatgroup"}) {
            ScreenLink::open(MessageFragment::rowLink(
                QJsonObject{{"type", type}, {"id", 1}, {"pid", 1}, {"obj", QJsonObject{}}}));
            closeAllButMain();
        }

        // The contacts page: its fixed entries and a contact.
        main->selectTab(2);
        PhoneUI *contacts = static_cast<PhoneFragment *>(main->page(2))->phoneUI();
        f.tapOn(contacts->newFriendEntry());
        closeAllButMain();
        f.tapOn(contacts->groupEntry());
        closeAllButMain();
        if (QTest::qWaitFor([&] { return !contacts->cells.empty(); }, 5000)) {
            f.tapOn(contacts->cells.front());
            closeAllButMain();
        } else {
            qWarning("no contact to tap");
        }
        return missing(log);
    }

private slots:
    void everyLinkOpensARegisteredScreen_data() {
        QTest::addColumn<QString>("account");
        QTest::newRow("teacher") << "teacher1";
        QTest::newRow("parent") << "parent1";
    }
    void everyLinkOpensARegisteredScreen() {
        QFETCH(QString, account);
        ScreenFixture f(account);
        QVERIFY(f.start());
        const QSet<QString> unopened = tapEveryLink(f);
        for (const QString &name : unopened)
            QVERIFY2(kNotYetBuilt.contains(name), qPrintable(name + " is not a screen"));

        // The login screen's link, after logging out.
        DebugLogCapture log;
        Global::closeAllActivities();
        Global::openActivity<LoginActivity>();
        f.tapOn(Global::activity<LoginActivity>()->forgotLink());
        for (const QString &name : missing(log))
            QVERIFY2(kNotYetBuilt.contains(name), qPrintable(name + " is not a screen"));
    }

    void listedScreensAreNotBuiltYet() {
        ScreenFixture f;
        QVERIFY(f.start());
        for (const QString &name : kNotYetBuilt) {
            DebugLogCapture log;
            Global::openActivity(name);
            QVERIFY2(missing(log).contains(name),
                     qPrintable(name + " is registered now: take it off the list"));
        }
    }
};

QTEST_MAIN(TestScreenLinks)
#include "tst_screenlinks.moc"
