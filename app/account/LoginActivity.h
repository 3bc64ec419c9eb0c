#pragma once

#include "shell/BaseActivity.h"

#include <QJsonObject>

class MiButton;
class MiCheckBox;
class MiImage;
class MiText;
class MiTextInput;

// The first screen after start-up, and where logout and a password change return to. A
// successful login stores the settings, builds the class list from the pupil list, starts
// the chat connection keeper and opens the main frame.
class LoginActivity : public BaseActivity {
    Q_OBJECT
public:
    LoginActivity();

    // Shows the stored settings and, with "LoginAuto", logs in at once.
    void init() override;
    // What a tap on "登  录" does.
    void login();

    MiImage *banner() const { return _banner; }
    MiTextInput *accountInput() const { return _account; }
    MiTextInput *passwordInput() const { return _password; }
    MiCheckBox *rememberBox() const { return _remember; }
    MiCheckBox *autoBox() const { return _auto; }
    MiButton *loginButton() const { return _loginBtn; }
    MiUI *forgotLink() const { return _forgot; }

    // The lower-case hex MD5 of the text's UTF-8 bytes; what "pass" carries.
    static QString digest(const QString &password);

signals:
    // A stored password has been put in the field (or none was stored): init is complete.
    void settingsShown();
    // The pupil list has been handled and the main frame opened.
    void loggedIn();

private:
    MiUI *addField(const QString &icon, MiTextInput *&input);
    void onLoginAnswer(quint64 attempt, const QString &account, const QString &password,
                       const QJsonObject &result);
    void onPupilList(quint64 attempt, const QJsonObject &result);

    MiImage *_banner = nullptr;
    MiTextInput *_account = nullptr;
    MiTextInput *_password = nullptr;
    MiCheckBox *_remember = nullptr;
    MiCheckBox *_auto = nullptr;
    MiButton *_loginBtn = nullptr;
    MiUI *_forgot = nullptr;

    // Openings and login taps are counted, so that answers meant for an earlier one are
    // dropped instead of logging in twice.
    quint64 m_opening = 0;
    quint64 m_attempt = 0;
};
