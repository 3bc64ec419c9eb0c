#pragma once

#include "LoginUser.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// Who is logged in and what they look at: the login user record, teacher or parent, the
// selected school and class, and the session token of the platform. Lives in the application
// object; every change is announced through changed(), so screens never poll it.
//
//     Session::current().applyLogin(LoginUser::fromJson(answer.data())); // a successful login
//     Session::current().selectClass(record);                            // the class switch
//     connect(&Session::current(), &Session::changed, this, &X::refresh);
class Session : public QObject {
    Q_OBJECT
public:
    // What the server answers to a request whose session it no longer knows.
    static inline const QString SessionEndedMsg = QStringLiteral("请重新登录");

    static Session &current();

    const LoginUser &user() const { return m_user; }
    // The record as the login answer brought it; empty until the first login.
    const QVariantMap &loginUserMap() const { return m_userMap; }
    bool isLoggedIn() const { return !m_user.isEmpty(); }
    bool isTeacher() const { return m_teacher; } // true before the first login
    int selectedSchool() const { return m_school; }
    int selectedClass() const { return m_class; } // 0: bound to no class
    // Kept in memory only: never stored, never written to the debug output.
    const QString &token() const { return m_token; }

    void setLoginUser(const LoginUser &user);
    void setTeacher(bool teacher);
    void setSelectedSchool(int sid);
    void setSelectedClass(int cid);
    void setToken(const QString &token);

    // What a successful login sets: the record, the role, the user's school and class, and the
    // user's stored chat history. The class list is the login screen's own (from the pupils).
    void applyLogin(const LoginUser &user, const QString &token = QString());
    void selectClass(const ClassRecord &record);
    // The login screen opens: no class selected.
    void clearSelection();
    // Logout: the token goes; the record stays for the screens still below the login screen.
    void endSession();
    // The server said that the session of token has ended: when it is still this session's,
    // the token goes and expired() tells the shell, which returns to the login screen.
    void expire(const QString &token);

signals:
    void changed();
    void expired();

private:
    LoginUser m_user;
    QVariantMap m_userMap;
    bool m_teacher = true;
    int m_school = 0;
    int m_class = 0;
    QString m_token;
};
