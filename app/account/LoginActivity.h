#pragma once

#include "net/api/AccountApi.h"
#include "shell/BaseActivity.h"

#include <QList>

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

    // What the pupil list of a login gives: the user's classes in the order of the list (each
    // once), and for a parent the children's card numbers with the child's name beside each.
    struct Classes {
        QList<ClassRecord> classes;
        QStringList cards;
        QStringList names;
    };
    static Classes classList(const LoginUser &user, const QList<Pupil> &pupils);

signals:
    // A stored password has been put in the field (or none was stored): init is complete.
    void settingsShown();
    // The pupil list has been handled and the main frame opened.
    void loggedIn();

private:
    MiUI *addField(const QString &icon, MiTextInput *&input);
    void onLogin(const ApiGuard &attempt, const QString &account, const QString &password,
                 const LoginAnswer &answer);
    void onPupilList(const QList<Pupil> &pupils);
    void onPasswordNotKept();

    MiImage *_banner = nullptr;
    MiTextInput *_account = nullptr;
    MiTextInput *_password = nullptr;
    MiCheckBox *_remember = nullptr;
    MiCheckBox *_auto = nullptr;
    MiButton *_loginBtn = nullptr;
    MiUI *_forgot = nullptr;

    // Answers meant for an earlier tap or opening are dropped instead of logging in twice.
    ApiGeneration m_attempts;
    // The credential store refused the password: said once per run, after the login.
    bool m_toldNotKept = false;
    bool m_notKeptPending = false;
    bool m_loginDone = false;
};
