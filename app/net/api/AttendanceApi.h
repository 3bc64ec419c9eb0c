#pragma once

#include "ApiCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Attendance and leave: absence statistics, leave requests.

// One statistics row of getDaistat: per day (key "Y-MM-DD", rows = children absent) or per
// child (key "…-name-…", rows = absences).
struct AbsenceStat {
    QString key;
    int rows = 0;
    QJsonArray info; // the entries, also when the server sends them as an object's values

    // order: the keys of info in the order the answer's text lists them, when it is an
    // object (QJsonObject has sorted them); keys it does not name follow in sorted order.
    static AbsenceStat fromJson(const QJsonObject &json, const QStringList &order = {});
    // info as a list: a list as it is, an object's property values in the given key order.
    static QJsonArray infoList(const QJsonValue &info, const QStringList &order = {});
    // The rows of a getDaistat answer, each info as a list in the order the text gives.
    static ApiList<AbsenceStat> listOf(const ApiResult &reply);
    // key, rows and info (as a list): the record the screens and the day cache keep.
    QJsonObject toJson() const;
    static QJsonArray toJson(const QList<AbsenceStat> &stats);
};

// One leave request, as getDailyList lists it and getDailyCon answers for one.
struct LeaveRequest {
    int id = 0;
    QString realname;    // the child's
    qint64 dateline = 0; // when it was asked for
    int daisort = 0;     // 2 sick leave, 1 personal leave, 0 other
    qint64 stime = 0;    // first day of leave
    qint64 etime = 0;    // last day of leave
    QString mark;        // the reason; may be empty
    int state = 0;       // AttendanceApi::LeaveState; other values count as refused
    QString userline;    // who asked

    static LeaveRequest fromJson(const QJsonObject &json);
};

class AttendanceApi {
public:
    enum StatKind { PerDay = 1, PerChild = 2 };
    enum LeaveState { Pending = 0, Approved = 1, Refused = 2 };

    // stime, etime: date texts Y-M-D.
    static ApiCall<ApiList<AbsenceStat>> getDaistat(int sid, int cid, StatKind kind,
                                                    const QString &stime, const QString &etime);
    // One page of the class's leave requests, newest first.
    static ApiCall<ApiList<LeaveRequest>> getDailyList(int sid, int cid, int page, int rows);
    static ApiCall<LeaveRequest> getDailyCon(int id);
    // A teacher's decision: Approved or Refused.
    static ApiCall<ApiDone> setDailyCon(int id, LeaveState decision);
    // A new, pending request for the child pupilId; stime and etime are the local midnights
    // of the first and the last day; userline is the asking user's realname.
    static ApiCall<ApiDone> addDailyCon(int pupilId, int daisort, qint64 stime, qint64 etime,
                                        const QString &userline, const QString &mark);
};
