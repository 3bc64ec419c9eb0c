#pragma once

#include "shell/BaseActivity.h"

#include <array>

class MiButton;
class MiSwitch;
class MiText;

// The settings, from the fourth button of the main frame: the account line, the password
// change, the new-message switch, the platform's home page, the (hidden) version check and
// logout.
class SettingActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int RowCount = 5;
    static inline const QString NotifyKey = QStringLiteral("NotifyEnabled");

    SettingActivity();

    void init() override;

    // "当前账号:" user "  姓名:" realname.
    static QString accountLine(const QString &user, const QString &realname);
    // Absent means on.
    static bool notifyEnabled();

    // What the hidden "版本检查" row would do: fetch the version file and compare its whole
    // text with the own version.
    void checkVersion();
    // What "退出登录" does.
    void logout();

    MiUI *row(int i) const { return _rows.at(i); }
    MiText *accountText() const { return _account; }
    MiSwitch *notifySwitch() const { return _notify; }
    MiButton *logoutButton() const { return _logout; }

signals:
    // The version file's answer has been handled (message or dialog shown).
    void versionChecked();

private:
    void onNotifyChanged(bool on);

    std::array<MiUI *, RowCount> _rows{};
    MiText *_account = nullptr;
    MiSwitch *_notify = nullptr;
    MiButton *_logout = nullptr;
};
