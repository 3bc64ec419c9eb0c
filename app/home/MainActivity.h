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
    // Badges the messages button with the clock-in records of the account beyond the count
    // seen: the poll's answers, and the clock-in list's at once after it stored the count.
    void showUnread(const QString &mobile, int total);

signals:
    // The badge has been set from an answer (the poll's, or the clock-in list's).
    void polled();

protected:
    void onDispose() override;

private:
    void onMenuClick(int index);
    void poll();

    MiUI *_bottom = nullptr;
    std::array<BottomMenuUI *, ButtonCount> _buttons{};
    std::array<BaseFragment *, PageCount> _pages{};
    int _selected = -1;
    QTimer m_poll;
};
