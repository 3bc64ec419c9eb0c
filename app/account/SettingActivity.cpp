/*
 * Builds the rows and the logout button once in the constructor; init then fills in what can
 * differ between openings, the account line from the session and the switch from the stored value.
 * A change of the switch is stored first and then passed to the background service on devices that
 * carry it. The version check is asynchronous and ends in a message or a dialog, followed by
 * versionChecked. Logout clears the automatic login before it closes the screens and opens the
 * login.
 */
#include "SettingActivity.h"

#include "EditPwdStep3Activity.h"
#include "LoginActivity.h"
#include "device/BackgroundService.h"
#include "dialogs/NewVersionDialog.h"
#include "net/HttpRequest.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/OSCheck.h"
#include "shell/ScreenLink.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"
#include "shell/Styles.h"
#include "web/WebViewParam.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiSwitch.h"
#include "toolkit/MiText.h"

namespace {

constexpr double kRowGap = 0.035;
constexpr ButtonStyle kLogoutButton{0.86,  0.08, Palette::Accent, Palette::None, Palette::White,
                                    false, 0.015};

} // namespace

SettingActivity::SettingActivity() {
    // The position here is the row number used by the rest of the constructor: 1 opens the
    // password change, 2 holds the switch, 3 opens the home page, 4 checks the version. Reordering
    // the captions means changing those indices too. Row 0 starts empty because its text depends
    // on the logged-in user.
    const QString captions[RowCount] = {QString(), QStringLiteral("修改密码"),
                                        QStringLiteral("新消息通知"), QStringLiteral("关于我们"),
                                        QStringLiteral("版本检查")};
    // Running top edge: the first row starts one gap below the title bar and each row moves it on
    // by its own height plus a gap, so rows of different heights do not overlap.
    qreal y = Global::calH(Metrics::TitleBarHeight + kRowGap);
    for (int i = 0; i < RowCount; ++i) {
        MiUI *r = Styles::row(this, captions[i], i == 2 ? Styles::PlainRow : Styles::SettingRow);
        r->setName(QStringLiteral("box_%1").arg(i));
        r->setY(y);
        y += r->height() + Global::calH(kRowGap);
        _rows[i] = r;
    }
    _account = Styles::captionOf(_rows[0]);

    _notify = _rows[2]->addChild(new MiSwitch(0.14, 0.05));
    _notify->setName(QStringLiteral("notify"));
    _notify->setToParentRight(-0.04);
    _notify->setVerticalCenter();
    _notify->checkedFunc = [this](bool on) { onNotifyChanged(on); };
    // The whole row switches; a tap on the switch itself is the switch's own.
    _rows[2]->clickFunc = [this](MiEvent &e) {
        // The target may be the switch or something inside it, so both are tested.
        if (!_notify->isAncestorOf(e.target) && e.target != _notify)
            _notify->setChecked(!_notify->isChecked(), true);
    };

    _rows[1]->clickFunc = [](MiEvent &) {
        Global::openActivity<EditPwdStep3Activity>(EditPwdStep3Param::change().toParam());
    };
    _rows[3]->clickFunc = [](MiEvent &) {
        ScreenLink::open(ScreenLink::to(WebViewParam{
            QStringLiteral("平台主页"), Global::DOMAIN() + QStringLiteral("/Wap/index")}));
    };

    MiText *version = Styles::text(_rows[4], Global::VERSION(), Styles::SettingRow.text);
    version->setToParentRight(-0.1);
    version->setVerticalCenter();
    _rows[4]->clickFunc = [this](MiEvent &) { checkVersion(); };
    // Built, but not offered.
    _rows[4]->setVisible(false);

    _logout = Styles::button(this, QStringLiteral("退出登录"), kLogoutButton);
    _logout->setName(QStringLiteral("logout"));
    // Hangs from row 3, the last visible one; the hidden row 4 still has its place in the column,
    // and hanging from that would leave a hole.
    _logout->setBelow(_rows[3], 0.2);
    _logout->clickFunc = [this](MiEvent &) { logout(); };
}

QString SettingActivity::accountLine(const QString &user, const QString &realname) {
    return QStringLiteral("当前账号:") + user + QStringLiteral("  姓名:") + realname;
}

bool SettingActivity::notifyEnabled() {
    const QVariant stored = ShareObjectManager::read(NotifyKey);
    // Validity is tested first because toBool on an invalid variant gives false, which would turn
    // the switch off for a user who has never touched it.
    return !stored.isValid() || stored.toBool();
}

void SettingActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("设置"));
    const LoginUser &user = Session::current().user();
    _account->setText(accountLine(user.user, user.realname));
    _account->setVerticalCenter();
    _notify->setChecked(notifyEnabled());
}

void SettingActivity::onNotifyChanged(bool on) {
    // Stored before the device test, so the choice is kept also where the early return skips the
    // service.
    ShareObjectManager::update(NotifyKey, on);
    // Only devices that are not iOS carry the background service.
    if (OSCheck::getDevice() != OSCheck::UNKNOWN)
        return;
    if (on)
        BackgroundService::current().startService();
    else
        BackgroundService::current().stopService();
}

void SettingActivity::checkVersion() {
    Global::showMsg(QStringLiteral("检查新版本中"));
    // Taken before the request and asked first in the answer: when the guard is no longer live,
    // the answer is dropped without a message, a dialog or versionChecked.
    const ApiGuard guard = openingGuard();
    HttpRequest::get(QUrl(Global::VERSION_URI()), [this, guard](const QString &text) {
        if (!guard.live())
            return;
        Debug::out(text);
        // The whole text, untrimmed: a line break after the version is another version.
        if (text != Global::VERSION()) {
            Debug::out(QStringLiteral("发现新版本"));
            // The test is for equality, not for order, so the dialog gets the fetched text
            // whatever it says.
            Global::showDialog<NewVersionDialog>({}, NewVersionDialog::paramFor(text));
        } else {
            Debug::out(QStringLiteral("当前为最新版本"));
            Global::showMsg(QStringLiteral("当前为最新版本"));
        }
        emit versionChecked();
    });
}

void SettingActivity::logout() {
    // Must be stored before the login screen opens: that screen logs in at once while "LoginAuto"
    // is set, which would undo the logout.
    ShareObjectManager::update(QStringLiteral("LoginAuto"), false);
    // Closing comes before opening, otherwise the new login screen would be among the screens
    // closed.
    Global::closeAllActivities();
    // The login screen ends the session, on the server too.
    Global::openActivity<LoginActivity>();
}
