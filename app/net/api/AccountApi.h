#pragma once

#include "ApiCall.h"
#include "shell/LoginUser.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The account actions: login, password change, the pupil list and registration, the
// clock-in records and the member search.
struct LoginAnswer {
    LoginUser user;
    QString token; // the platform's session, when it gives one
};

// One child of a class, as getSduteList lists it.
struct Pupil {
    int id = 0;
    int sid = 0;
    int cid = 0;
    QString className; // "class"
    QString school;
    QString realname;
    QString nid;
    int sex = 0; // 1 male, 2 female
    QString birth;
    QString mobile1;
    QString mobile2;
    QString mobile3;
    QStringList cards; // clock-in card numbers

    static Pupil fromJson(const QJsonObject &json);
};

// One clock-in of a child's card.
struct CardRecord {
    QString realname;
    qint64 dateline = 0;

    static CardRecord fromJson(const QJsonObject &json);
};

// A member of the platform, as getMemberCon finds one by mobile number.
struct Member {
    int mid = 0;
    QString realname;
    QString mobile;
    QString username;

    static Member fromJson(const QJsonObject &json);
};

// What a reset by SMS changed: the accounts of the verified number, which all have the new
// password now.
struct PasswordReset {
    QStringList accounts; // "user"

    static PasswordReset fromJson(const QJsonObject &json);
};

// A child to register in a class, as the class member form fills it in.
struct PupilForm {
    QString nid; // the school's student number
    QString realname;
    int sex = 1;      // 1 male, 2 female
    qint64 birth = 0; // local midnight of the birth date
    int regyear = 0;  // year of enrolment
    int cid = 0;      // the registering teacher's own class
    QString mobile1;  // the father's number
    QString mobile2;  // the mother's number
    QString parent3;  // the other contact's relation, as the form shows it
    QString mobile3;
    QString userline; // who registers the child (the login user's realname)
};

class AccountApi {
public:
    // pass: the lower-case hex MD5 of the password as typed.
    static ApiCall<LoginAnswer> login(const QString &user, const QString &pass);
    // Ends the session the request carries on the server.
    static ApiCall<ApiDone> logout();
    // The pupils of a class; with parentMobile (a parent's login), that parent's children in
    // every class.
    static ApiCall<ApiList<Pupil>> getSduteList(int sid, int cid,
                                                const QString &parentMobile = QString());
    // One page of clock-in records; total() is the number of all records.
    static ApiCall<ApiList<CardRecord>> getTabackList(const QString &mobile, int page, int rows);
    // opass, npass: the lower-case hex MD5 of the old and of the new password.
    static ApiCall<ApiDone> resetPass(int mid, const QString &opass, const QString &npass);
    // A forgotten password: the number the SMS code went to, the code as typed, and the
    // lower-case hex MD5 of the new password.
    static ApiCall<PasswordReset> resetPassBySms(const QString &mobile, const QString &code,
                                                 const QString &npass);
    static ApiCall<ApiDone> addSduteCon(const PupilForm &pupil);
    // mobile: as typed in the search.
    static ApiCall<Member> getMemberCon(const QString &mobile);
};
