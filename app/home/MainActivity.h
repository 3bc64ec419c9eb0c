#pragma once

#include "shell/BaseActivity.h"

#include <QJsonObject>
#include <QTimer>
#include <array>

class BaseFragment;
class BottomMenuUI;
class HomeFragment;

// The screen the user lives in after login: the title bar, one of three tab pages (home,
// messages, contacts) and the bottom menu, whose fourth button opens the settings. While
// open it polls the clock-in list and badges the messages button with the new records.
class MainActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int DefaultPollIntervalMs = 10000;
    static constexpr int PageCount = 3;
    static constexpr int ButtonCount = 4;

    MainActivity();

    // Puts the three pages on and initialises them, selects the home tab, starts the poll.
    void init() override;
    // Shows tab page i (0 home, 1 messages, 2 contacts).
    void selectTab(int i);
    int selectedTab() const { return _selected; }

    BottomMenuUI *menuButton(int i) const { return _buttons.at(i); }
    BaseFragment *page(int i) const { return _pages.at(i); }
    HomeFragment *homeFragment() const;
    MiUI *bottomMenu() const { return _bottom; }
    bool pollActive() const { return m_poll.isActive(); }

    // The poll period for openings from now on (tests shorten it).
    static void setPollInterval(int msecs);
    static int pollInterval();

    // The seen clock-in count of an account: the store key "NotifyNum" + mobile.
    static QString notifyNumKey(const QString &mobile);

signals:
    // An answer of the unread poll has been applied to the badge.
    void polled();

protected:
    void onDispose() override;

private:
    void onMenuClick(int index);
    void poll();
    void onPollAnswer(const QString &mobile, int total);

    MiUI *_bottom = nullptr;
    std::array<BottomMenuUI *, ButtonCount> _buttons{};
    std::array<BaseFragment *, PageCount> _pages{};
    int _selected = -1;
    QTimer m_poll;
};
