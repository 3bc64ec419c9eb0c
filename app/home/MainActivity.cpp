#include "MainActivity.h"

#include "BottomMenuUI.h"
#include "HomeFragment.h"
#include "shell/Metrics.h"

#include "contacts/PhoneFragment.h"
#include "messages/MessageFragment.h"
#include "net/api/AccountApi.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/ScreenLink.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiText.h"

namespace {

constexpr double kTitleHeight = Metrics::TitleBarHeight;
constexpr double kMenuHeight = Metrics::BottomMenuHeight;

struct MainActivityState {
    int pollIntervalMs = MainActivity::DefaultPollIntervalMs;
};

struct MenuEntry {
    const char *text;
    const char *normal;
    const char *over;
};

// Not selected: the grey "_s" picture; selected: the orange plain one.
const MenuEntry kMenu[MainActivity::ButtonCount] = {
    {"首页", "drawable_navbar_home_s", "drawable_navbar_home"},
    {"消息", "drawable_navbar_msg_s", "drawable_navbar_msg"},
    {"通讯录", "drawable_navbar_phone_s", "drawable_navbar_phone"},
    {"设置", "drawable_navbar_set_s", "drawable_navbar_set"},
};

} // namespace

MainActivity::MainActivity() : BaseActivity(Palette::Page, true, false) {
    _pages = {new HomeFragment(), new MessageFragment(), new PhoneFragment()};
    for (BaseFragment *page : _pages) {
        addChild(page);
        page->setY(Global::calH(kTitleHeight));
        page->setVisible(false);
    }

    _bottom = addUI(1, kMenuHeight, Palette::White);
    _bottom->setName(QStringLiteral("bottomMenu"));
    _bottom->setToParentBottom();
    MiUI *line = _bottom->addUI(1, 0, Palette::Border);
    line->setSize(_bottom->width(), 1);
    line->update();

    for (int i = 0; i < ButtonCount; ++i) {
        const MenuEntry &entry = kMenu[i];
        auto *button = _bottom->addChild(new BottomMenuUI(QString::fromUtf8(entry.normal),
                                                          QString::fromUtf8(entry.over),
                                                          QString::fromUtf8(entry.text)));
        button->setName(QStringLiteral("btn_") + QString::number(i));
        button->setX(Global::calW(0.25 * i));
        button->setVerticalCenter();
        button->showNum();
        button->displayNum(false);
        button->setButtonMode(true);
        button->clickFunc = [this](MiEvent &e) {
            onMenuClick(e.currentName().section(QLatin1Char('_'), 1).toInt());
        };
        _buttons[i] = button;
    }

    connect(&m_poll, &QTimer::timeout, this, &MainActivity::poll);
}

HomeFragment *MainActivity::homeFragment() const {
    return static_cast<HomeFragment *>(_pages[0]);
}

void MainActivity::init() {
    BaseActivity::init();
    for (BaseFragment *page : _pages) {
        page->setVisible(false);
        page->init();
    }
    // The tab of the previous session starts over on the home page.
    if (_selected >= 0)
        _buttons[_selected]->setNormal();
    _selected = -1;
    selectTab(0);
    _buttons[1]->displayNum(false);
    m_poll.start(pollInterval());
}

void MainActivity::selectTab(int i) {
    if (i < 0 || i >= PageCount)
        return;
    if (_selected >= 0) {
        _buttons[_selected]->setNormal();
        _pages[_selected]->setVisible(false);
    }
    _buttons[i]->setActive();
    _pages[i]->setVisible(true);
    setTitle(i == 0 ? QStringLiteral("Kidlark") : _buttons[i]->caption()->text());
    _selected = i;
}

void MainActivity::onMenuClick(int index) {
    if (index < PageCount) {
        selectTab(index);
        return;
    }
    // The settings screen opens over the frame; the tab stays as it is.
    ScreenLink::open(ScreenLink::plain("SettingActivity"));
}

void MainActivity::onDispose() {
    m_poll.stop();
}

void MainActivity::poll() {
    const QString mobile = Session::current().user().mobile;
    AccountApi::getTabackList(mobile, 1, 2)
        .quiet()
        .send(openingGuard(), [this, mobile](const ApiAnswer<ApiList<CardRecord>> &answer) {
            if (!answer.failed())
                showUnread(mobile, answer.reply().total());
        });
}

void MainActivity::showUnread(const QString &mobile, int total) {
    // An answer for a session that has ended since says nothing about this one.
    if (!opened() || mobile != Session::current().user().mobile)
        return;
    const int seen = ShareObjectManager::read(notifyNumKey(mobile)).toInt();
    BottomMenuUI *messages = _buttons[1];
    if (total > seen) {
        messages->changeNum(total - seen);
        messages->displayNum(true);
    } else {
        messages->displayNum(false);
    }
    emit polled();
}

void MainActivity::setPollInterval(int msecs) {
    AppContext::get<MainActivityState>().pollIntervalMs = msecs;
}

int MainActivity::pollInterval() {
    return AppContext::get<MainActivityState>().pollIntervalMs;
}

QString MainActivity::notifyNumKey(const QString &mobile) {
    return QStringLiteral("NotifyNum") + mobile;
}
