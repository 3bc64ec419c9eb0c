/*
 * Logs a user in and prepares the session for the main screen. init() ends whatever session is
 * left, restores the stored account, password and check boxes, and may call login() by itself.
 * login() sends the password's digest; a good answer goes to onLogin(), which stores the settings,
 * fills the session and requests the pupil list. Only when that list arrives does onPupilList()
 * save the classes and open MainActivity. Each step after the first depends on an asynchronous
 * answer, so guards and opened() checks drop answers that come too late.
 */
#include "LoginActivity.h"

#include "device/BackgroundService.h"
#include "device/IOSPushNotifications.h"
#include "home/MainActivity.h"
#include "net/ChatSocket.h"
#include "net/SocketAliveManager.h"
#include "net/api/AccountApi.h"
#include "protocol/Digest.h"
#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/Guarded.h"
#include "shell/OSCheck.h"
#include "shell/ScreenLink.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QSet>
#include <algorithm>

namespace {

constexpr double kFieldWidth = 0.86;
constexpr double kFieldHeight = 0.075;
// The banner starts at the physical top of iPhone-6-class screens, which sit 40 px lower.
constexpr int kStatusBarOffset = Metrics::StatusBarOffset;

const QString kLoginUser = QStringLiteral("LoginUser");
const QString kLoginRemeber = QStringLiteral("LoginRemeber");
const QString kLoginAuto = QStringLiteral("LoginAuto");
const QString kNotKept = QStringLiteral("无法记住密码");

} // namespace

LoginActivity::LoginActivity() : BaseActivity() {
    _banner = addImage(1, 1, MiImage::FitWidth);
    _banner->setDrawable(QStringLiteral("drawable_login_img"));
    if (OSCheck::isiphone6())
        _banner->setY(-kStatusBarOffset);

    MiUI *accountBox = addField(QStringLiteral("drawable_ic_account_focus"), _account);
    accountBox->setY(_banner->y() + _banner->height() + Global::calH(0.05));
    MiUI *passwordBox = addField(QStringLiteral("drawable_ic_pswd_focus"), _password);
    passwordBox->setBelow(accountBox, 0.025);
    _password->setDisplayAsPassword(true);

    _remember = addCheckBox(0.045, QStringLiteral("记住密码"));
    _remember->setName(QStringLiteral("remember"));
    _remember->setX(accountBox->x());
    _remember->setBelow(passwordBox, 0.025);
    _auto = addCheckBox(0.045, QStringLiteral("自动登录"));
    _auto->setName(QStringLiteral("auto"));
    // Aligns the right end of the label with the right edge of the fields: for a field at x 28
    // with width 344 and a check box 100 wide, x becomes 28 + 344 - 100 = 272.
    const qreal autoWidth = _auto->label()->x() + _auto->label()->width(); // picture, gap and label
    _auto->setX(accountBox->x() + accountBox->width() - autoWidth);
    _auto->setY(_remember->y());
    // Logging in by itself needs the password.
    _auto->checkedFunc = [this](bool checked) {
        // Works in one direction only: unticking the automatic login leaves the remember box as it
        // is.
        if (checked)
            _remember->setChecked(true);
    };

    _loginBtn = Styles::button(this, QStringLiteral("登  录"), Styles::LoginButton);
    _loginBtn->setName(QStringLiteral("login"));
    _loginBtn->setBelow(_remember, 0.03);
    _loginBtn->clickFunc = [this](MiEvent &) { login(); };

    _forgot = Styles::tapZone(this, 0.3, 0.05);
    _forgot->setName(QStringLiteral("forgot"));
    MiText *forgotText = _forgot->addText(QStringLiteral("忘记密码？"), 0.035, Palette::TextLight);
    forgotText->setX(_forgot->width() - forgotText->width());
    forgotText->setVerticalCenter();
    _forgot->setX(_loginBtn->x() + _loginBtn->width() - _forgot->width());
    _forgot->setBelow(_loginBtn, 0.01);
    _forgot->clickFunc = [](MiEvent &) {
        ScreenLink::open({QStringLiteral("EditPwdStep1Activity"), {}, false});
    };

    // The keyboard's enter key in either field does what the button does.
    connect(_account->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { _password->lineEdit()->setFocus(); });
    connect(_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginActivity::login);
}

// Builds the frame, icon and text input of one field. input is a reference to the caller's
// pointer, so _account or _password is set when this returns and may be used only after that.
MiUI *LoginActivity::addField(const QString &icon, MiTextInput *&input) {
    MiUI *box = addUI(kFieldWidth, kFieldHeight, Palette::White, Palette::Border, 1, 0.015);
    box->setHorizontalCenter();
    MiImage *picture = box->addImage(0.06, kFieldHeight * 0.6, MiImage::FitWidth);
    picture->setDrawable(icon);
    picture->setX(Global::calW(0.03));
    picture->setVerticalCenter();
    input = box->addTextInput(QString(), 0.045, Palette::Text);
    input->changeSize(kFieldWidth - 0.15, kFieldHeight * 0.8);
    input->setX(picture->x() + picture->width() + Global::calW(0.03));
    input->setVerticalCenter();
    return box;
}

// EditPwdStep3Activity sends its passwords through this function too. A different digest here
// would change the login and both ways of setting a password together.
QString LoginActivity::digest(const QString &password) {
    return protocol::md5Hex(password);
}

void LoginActivity::init() {
    BaseActivity::init();
    // Nobody is logged in while this screen shows: no connection, nothing reconnecting.
    ChatSocket::close();
    SocketAliveManager::stop();
    // An answer to a login sent during an earlier opening must not log anyone in now.
    m_attempts.invalidate();
    // Whoever was logged in is logged out on the server too, not only in this memory.
    if (!Session::current().token().isEmpty()) {
        // Sent while the session still holds its token, which endSession() then discards. With no
        // callback and an unowned guard, the screen does not wait for the result.
        AccountApi::logout().unseen().send(ApiGuard::unowned(), {});
        Session::current().endSession();
    }

    const QString account = ShareObjectManager::read(kLoginUser).toString();
    const bool remember = ShareObjectManager::read(kLoginRemeber).toBool();
    const bool autoLogin = ShareObjectManager::read(kLoginAuto).toBool();
    if (!account.isEmpty())
        _account->setText(account);
    // A password the user did not ask to keep does not outlive the session it was typed for.
    if (!remember)
        _password->setText(QString());
    _remember->setChecked(remember);
    _auto->setChecked(autoLogin);

    DataManager::init();
    Session::current().clearSelection();

    // Without a remembered password the credential store is not asked at all. On both paths
    // settingsShown is emitted before an automatic login, so listeners see the restored fields
    // first.
    if (!remember) {
        emit settingsShown();
        if (autoLogin)
            login();
        return;
    }
    // The credential store answers later; the automatic login waits for the password.
    const ApiGuard opening = openingGuard();
    ShareObjectManager::readPassword([this, opening, autoLogin](const QString &password) {
        // The screen may have been closed or opened anew before the store answered; its password
        // then belongs to an opening that is over.
        if (!opening.live())
            return;
        // An empty result leaves the field as it is instead of wiping what may have been typed
        // meanwhile.
        if (!password.isEmpty())
            _password->setText(password);
        emit settingsShown();
        if (autoLogin)
            login();
    });
}

// Shared by the button, the enter key of the password field and the automatic login, so the checks
// for empty fields cover all three.
void LoginActivity::login() {
    const QString account = _account->text();
    const QString password = _password->text();
    if (account.isEmpty()) {
        Global::showMsg(QStringLiteral("请输入账号"));
        return;
    }
    if (password.isEmpty()) {
        Global::showMsg(QStringLiteral("请输入密码"));
        return;
    }
    // Only the newest tap of this opening may log in.
    const ApiGuard attempt = m_attempts.next(this);
    // Account and password are captured by value: what gets stored later is what was sent, even if
    // the fields are edited while the answer is pending.
    AccountApi::login(account, digest(password))
        .send(attempt, [this, attempt, account, password](const ApiAnswer<LoginAnswer> &answer) {
            if (!opened() || answer.failed())
                return;
            if (!answer.ok()) {
                Global::showMsg(answer.msgOr(QStringLiteral("登录失败")));
                return;
            }
            onLogin(attempt, account, password, *answer);
        });
}

// Saves the login settings first, then fills the session, and only then requests the pupil list,
// because that request reads the selected school and class from the session. The list goes out
// under the same attempt guard, so a newer login also cancels this second stage.
void LoginActivity::onLogin(const ApiGuard &attempt, const QString &account,
                            const QString &password, const LoginAnswer &answer) {
    // The counterpart of the last step in onPupilList(): an unknown device gets the background
    // service, any other one registers for push notifications.
    if (OSCheck::getDevice() == OSCheck::UNKNOWN)
        BackgroundService::current().sendMsg(account);

    const bool remember = _remember->isChecked();
    ShareObjectManager::update(kLoginUser, account);
    ShareObjectManager::updatePassword(remember ? password : QString(),
                                       guarded(this, [this, remember](bool saved) {
                                           // A failed write matters only if the user asked to keep
                                           // the password.
                                           if (remember && !saved)
                                               onPasswordNotKept();
                                       }));
    ShareObjectManager::update(kLoginRemeber, remember);
    ShareObjectManager::update(kLoginAuto, _auto->isChecked());

    // From here until onPupilList() has opened the main screen, onPasswordNotKept() holds its
    // message back.
    m_loginDone = false;
    Session &session = Session::current();
    session.applyLogin(answer.user, answer.token);

    const LoginUser &user = session.user();
    // A teacher's request carries no mobile number; any other user's is sent with their own.
    AccountApi::getSduteList(session.selectedSchool(), session.selectedClass(),
                             user.isTeacher() ? QString() : user.mobile)
        .send(attempt, [this](const ApiAnswer<ApiList<Pupil>> &pupils) {
            // If the list is lost, this screen stays open and the user can simply log in again.
            if (opened() && !pupils.failed())
                onPupilList(pupils->items);
        });

    // A fresh connection that logs in as this user.
    ChatSocket::close();
    SocketAliveManager::start();
}

void LoginActivity::onPasswordNotKept() {
    // Nothing was stored: the box must not promise otherwise at the next start.
    _remember->setChecked(false);
    _auto->setChecked(false);
    // init() restores the boxes from storage, so clearing them on screen alone would not last.
    ShareObjectManager::update(kLoginRemeber, false);
    ShareObjectManager::update(kLoginAuto, false);
    // The boxes are cleared on every failure, but the user is told only the first time.
    if (m_toldNotKept)
        return;
    m_toldNotKept = true;
    // Said once the login's own messages are over, or the pupil list's answer would hide it.
    if (m_loginDone)
        Global::showMsg(kNotKept);
    else
        m_notKeptPending = true;
}

// Derives the distinct classes and, for users who are not teachers, the card list. Pupils in
// classes 7, 7 and 9 give classes 7 and 9 in that order, with name and school taken from the first
// pupil of each. cards and names run in parallel: a pupil with two cards appears twice in names,
// and one without cards not at all.
LoginActivity::Classes LoginActivity::classList(const LoginUser &user, const QList<Pupil> &pupils) {
    Classes out;
    // Rebuilt whole, so that logging in again after a lost answer lists no class twice.
    QSet<int> seen;
    for (const Pupil &pupil : pupils) {
        if (!seen.contains(pupil.cid)) {
            seen.insert(pupil.cid);
            out.classes.append({pupil.sid, pupil.cid, pupil.className, pupil.school});
        }
        if (user.isTeacher())
            continue;
        for (const QString &card : pupil.cards) {
            out.cards << card;
            out.names << pupil.realname;
        }
    }
    return out;
}

void LoginActivity::onPupilList(const QList<Pupil> &pupils) {
    Session &session = Session::current();
    const LoginUser &user = session.user();
    const bool teacher = user.isTeacher();
    Classes list = classList(user, pupils);
    // An empty list keeps the selection that the login itself made.
    if (!list.classes.isEmpty())
        session.selectClass(list.classes.first());
    // For an empty list any_of is false, so a teacher without pupils still gets one record, built
    // from the session's selection and the user's own class and school.
    const bool listed =
        std::any_of(list.classes.begin(), list.classes.end(),
                    [&](const ClassRecord &c) { return c.cid == session.selectedClass(); });
    if (teacher && !listed)
        list.classes.append(
            {session.selectedSchool(), session.selectedClass(), user.className, user.school});
    QJsonArray classes;
    for (const ClassRecord &record : std::as_const(list.classes))
        classes.append(record.toJson());
    // Replaced as a whole, and before MainActivity opens, so that screen does not start with the
    // classes of an earlier login.
    DataManager::classData() = classes;

    finish();
    Global::openActivity<MainActivity>();
    // Set only after the main screen is open; a message held back until now is shown once, on top
    // of it.
    m_loginDone = true;
    if (m_notKeptPending) {
        m_notKeptPending = false;
        Global::showMsg(kNotKept);
    }

    // Teachers register with empty lists, since classList() collects no cards for them.
    if (OSCheck::getDevice() != OSCheck::UNKNOWN) {
        if (teacher)
            IOSPushNotifications::registerAfterLogin({}, {});
        else
            IOSPushNotifications::registerAfterLogin(list.cards, list.names);
    }
    // Emitted last: by now the class data is saved, the main screen has been opened and any push
    // registration has been requested.
    emit loggedIn();
}
