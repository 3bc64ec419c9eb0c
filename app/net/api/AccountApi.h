#pragma once

#include "ApiCall.h"
#include "shell/LoginUser.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The account actions: login, the pupil list and the clock-in records.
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

class AccountApi {
public:
    // pass: the lower-case hex MD5 of the password as typed.
    static ApiCall<LoginAnswer> login(const QString &user, const QString &pass);
    // The pupils of a class; with parentMobile (a parent's login), that parent's children in
    // every class.
    static ApiCall<ApiList<Pupil>> getSduteList(int sid, int cid,
                                                const QString &parentMobile = QString());
    // One page of clock-in records; total() is the number of all records.
    static ApiCall<ApiList<CardRecord>> getTabackList(const QString &mobile, int page, int rows);
};
