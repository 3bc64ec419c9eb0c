#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// The login user record: the data object of a successful login answer, kept unchanged (raw)
// with the fields the screens read taken out once.
struct LoginUser {
    int mid = 0;
    QString user;     // account name; the user's code in chat
    QString realname; // sent as userline
    QString mobile;   // suffix of per-account store keys
    int sid = 0;
    int cid = 0;
    QString school;
    QString className; // "class" on the wire
    int rid = 0;       // 1: a teacher
    QJsonObject raw;

    bool isTeacher() const { return rid == 1; }
    bool isEmpty() const { return raw.isEmpty(); }

    static LoginUser fromJson(const QJsonObject &json);
};

// One entry of the class list: a class the user may switch to.
struct ClassRecord {
    int sid = 0;
    int cid = 0;
    QString title;  // class name
    QString stitle; // school name

    static ClassRecord fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // School and class as the home page and the class choice show them.
    QString caption() const { return stitle + title; }
};
