#include "LoginActivity.h"

#include "device/BackgroundService.h"
#include "device/IOSPushNotifications.h"
#include "home/MainActivity.h"
#include "messages/ScreenLink.h"
#include "net/ChatSocket.h"
#include "net/HttpRequest.h"
#include "net/SocketAliveManager.h"
#include "protocol/Digest.h"
#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/OSCheck.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

namespace {

constexpr double kFieldWidth = 0.86;
constexpr double kFieldHeight = 0.075;
// The banner starts at the physical top of iPhone-6-class screens, which sit 40 px lower.
constexpr int kStatusBarOffset = 40;

const QString kLoginUser = QStringLiteral("LoginUser");
const QString kLoginRemeber = QStringLiteral("LoginRemeber");
const QString kLoginAuto = QStringLiteral("LoginAuto");

QString textOf(const QJsonValue &value) {
    return value.toVariant().toString();
}

int idOf(const QJsonValue &value) {
    return value.toVariant().toInt();
}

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
    const qreal autoWidth = _auto->label()->x() + _auto->label()->width(); // picture, gap and label
    _auto->setX(accountBox->x() + accountBox->width() - autoWidth);
    _auto->setY(_remember->y());
    // Logging in by itself needs the password.
    _auto->checkedFunc = [this](bool checked) {
        if (checked)
            _remember->setChecked(true);
    };

    _loginBtn = addButton(QStringLiteral("登  录"), kFieldWidth, kFieldHeight, Palette::Accent, -1,
                          1, 0.015);
    _loginBtn->setName(QStringLiteral("login"));
    _loginBtn->setHorizontalCenter();
    _loginBtn->setBelow(_remember, 0.03);
    _loginBtn->label()->setBold(true);
    _loginBtn->clickFunc = [this](MiEvent &) { login(); };

    _forgot = addUI(0.3, 0.05, Palette::HotZone, -1, 1, 0, 0);
    _forgot->setName(QStringLiteral("forgot"));
    MiText *forgotText = _forgot->addText(QStringLiteral("忘记密码？"), 0.035, Palette::TextLight);
    forgotText->setX(_forgot->width() - forgotText->width());
    forgotText->setVerticalCenter();
    _forgot->setX(_loginBtn->x() + _loginBtn->width() - _forgot->width());
    _forgot->setBelow(_loginBtn, 0.01);
    _forgot->setButtonMode(true);
    _forgot->clickFunc = [](MiEvent &) {
        ScreenLink::open({QStringLiteral("EditPwdStep1Activity"), {}, false});
    };

    // The keyboard's enter key in either field does what the button does.
    connect(_account->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { _password->lineEdit()->setFocus(); });
    connect(_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginActivity::login);
}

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

QString LoginActivity::digest(const QString &password) {
    return protocol::md5Hex(password);
}

void LoginActivity::init() {
    BaseActivity::init();
    const quint64 opening = ++m_opening;
    // Nobody is logged in while this screen shows: no connection, nothing reconnecting.
    ChatSocket::close();
    SocketAliveManager::stop();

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
    Global::v_selectedSchool() = 0;
    Global::v_selectedClass() = 0;

    if (!remember) {
        emit settingsShown();
        if (autoLogin)
            login();
        return;
    }
    // The credential store answers later; the automatic login waits for the password.
    QPointer<LoginActivity> self(this);
    ShareObjectManager::readPassword([self, opening, autoLogin](const QString &password) {
        if (!self || opening != self->m_opening || !self->opened())
            return;
        if (!password.isEmpty())
            self->_password->setText(password);
        emit self->settingsShown();
        if (autoLogin)
            self->login();
    });
}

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
    const quint64 attempt = ++m_attempt;
    QPointer<LoginActivity> self(this);
    HttpRequest::post(
        QStringLiteral("login"),
        {{QStringLiteral("user"), account}, {QStringLiteral("pass"), digest(password)}},
        [self, attempt, account, password](const QJsonObject &result) {
            if (self)
                self->onLoginAnswer(attempt, account, password, result);
        });
}

void LoginActivity::onLoginAnswer(quint64 attempt, const QString &account, const QString &password,
                                  const QJsonObject &result) {
    if (attempt != m_attempt || !opened())
        return;
    if (idOf(result.value(QStringLiteral("status"))) != 1) {
        const QString msg = textOf(result.value(QStringLiteral("msg")));
        Global::showMsg(msg.isEmpty() ? QStringLiteral("登录失败") : msg);
        return;
    }
    if (OSCheck::getDevice() == OSCheck::UNKNOWN)
        BackgroundService::current().sendMsg(account);

    const bool remember = _remember->isChecked();
    ShareObjectManager::update(kLoginUser, account);
    ShareObjectManager::updatePassword(remember ? password : QString());
    ShareObjectManager::update(kLoginRemeber, remember);
    ShareObjectManager::update(kLoginAuto, _auto->isChecked());

    const QJsonObject user = result.value(QStringLiteral("data")).toObject();
    Global::isTeacher() = idOf(user.value(QStringLiteral("rid"))) == 1;
    Global::v_loginUser() = user.toVariantMap();
    Global::v_selectedSchool() = idOf(user.value(QStringLiteral("sid")));
    Global::v_selectedClass() = idOf(user.value(QStringLiteral("cid")));
    DataManager::loadChatData();

    QVariantMap args{{QStringLiteral("sid"), Global::v_selectedSchool()},
                     {QStringLiteral("cid"), Global::v_selectedClass()}};
    if (!Global::isTeacher())
        args.insert(QStringLiteral("mobile"), textOf(user.value(QStringLiteral("mobile"))));
    QPointer<LoginActivity> self(this);
    HttpRequest::post(QStringLiteral("getSduteList"), args,
                      [self, attempt](const QJsonObject &answer) {
                          if (self)
                              self->onPupilList(attempt, answer);
                      });

    // A fresh connection that logs in as this user.
    ChatSocket::close();
    SocketAliveManager::start();
}

void LoginActivity::onPupilList(quint64 attempt, const QJsonObject &result) {
    if (attempt != m_attempt || !opened())
        return;
    const bool teacher = Global::isTeacher();
    const QVariantMap &user = Global::v_loginUser();

    // Rebuilt whole, so that logging in again after a lost answer lists no class twice.
    QJsonArray classes;
    QSet<QString> seen;
    QStringList cards;
    QStringList names;
    for (const QJsonValue &value : result.value(QStringLiteral("data")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString cid = textOf(row.value(QStringLiteral("cid")));
        if (!seen.contains(cid)) {
            seen.insert(cid);
            classes.append(
                QJsonObject{{QStringLiteral("sid"), row.value(QStringLiteral("sid"))},
                            {QStringLiteral("cid"), row.value(QStringLiteral("cid"))},
                            {QStringLiteral("title"), row.value(QStringLiteral("class"))},
                            {QStringLiteral("stitle"), row.value(QStringLiteral("school"))}});
        }
        if (teacher)
            continue;
        const QString name = textOf(row.value(QStringLiteral("realname")));
        for (const QJsonValue &card : row.value(QStringLiteral("card")).toArray()) {
            cards << textOf(card);
            names << name;
        }
    }
    if (!classes.isEmpty()) {
        const QJsonObject first = classes.first().toObject();
        Global::v_selectedSchool() = idOf(first.value(QStringLiteral("sid")));
        Global::v_selectedClass() = idOf(first.value(QStringLiteral("cid")));
    }
    if (teacher && !seen.contains(QString::number(Global::v_selectedClass()))) {
        classes.append(QJsonObject{
            {QStringLiteral("sid"), Global::v_selectedSchool()},
            {QStringLiteral("cid"), Global::v_selectedClass()},
            {QStringLiteral("title"), user.value(QStringLiteral("class")).toString()},
            {QStringLiteral("stitle"), user.value(QStringLiteral("school")).toString()}});
    }
    DataManager::classData() = classes;

    finish();
    Global::openActivity<MainActivity>();

    if (OSCheck::getDevice() != OSCheck::UNKNOWN) {
        if (teacher)
            IOSPushNotifications::registerAfterLogin({}, {});
        else
            IOSPushNotifications::registerAfterLogin(cards, names);
    }
    emit loggedIn();
}
