#pragma once

#include "ApiCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Attendance and leave: absence statistics, leave requests.

// One statistics row of getDaistat: per day (key "Y-MM-DD", rows = children absent) or per
// child (key "…-name-…", rows = absences).
struct AbsenceStat {
    QString key;
    int rows = 0;
    QJsonArray info; // the entries, also when the server sends them as an object's values

    static AbsenceStat fromJson(const QJsonObject &json);
    // info as a list: an object's property values in the order it lists them.
    static QJsonArray infoList(const QJsonValue &info);
};

class AttendanceApi {
public:
    enum StatKind { PerDay = 1, PerChild = 2 };
    // stime, etime: date texts Y-M-D.
    static ApiCall<ApiList<AbsenceStat>> getDaistat(int sid, int cid, StatKind kind,
                                                    const QString &stime, const QString &etime);
};
