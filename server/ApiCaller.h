#pragma once

#include <QList>
#include <QString>

// Who sends an action: the member whose session the request carries, as the dispatcher
// found it. Actions take the caller from here, never from the ids a request names.
struct ApiCaller {
    qint64 mid = 0;
    QString account; // the member's user name
    QString realname;
    QString mobile;
    int rid = 0;    // 1 teacher, 2 parent
    qint64 sid = 0; // the member's own school and class
    qint64 cid = 0;
    QString token;         // the session the request came with
    QList<qint64> classes; // a teacher's own class, a parent's children's classes
    QList<qint64> schools; // the schools of those classes and the member's own

    bool isTeacher() const { return rid == 1; }
    bool inClass(qint64 id) const { return classes.contains(id); }
    bool inSchool(qint64 id) const { return schools.contains(id); }
};
