#pragma once

#include "ApiCall.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The class's daily content: pushed items, lessons, cookbooks.

// One pushed article or notice of the feed.
struct PushItem {
    QString type; // "artic" or "notice"
    QString title;
    qint64 dateline = 0;
    int id = 0;
    int pid = 0;

    static PushItem fromJson(const QJsonObject &json);
};

// One entry of a day's lesson table: nothing planned, a text with its description, or a
// linked lesson that has its own page.
struct LessonEntry {
    enum Kind { None, Text, Lesson };
    Kind kind = None;
    int id = 0; // Lesson: the lesson page's id
    QString title;
    QString desc; // Text only

    // An entry whose JSON text has 2 characters or fewer ([], {}, "") or that is null is
    // None; an object is a Lesson; otherwise a list of title and description.
    static LessonEntry fromJson(const QJsonValue &entry);
};

// The lesson table of one day (getMysub).
struct LessonDay {
    // Position 0 the day's theme, 31 its goals, 32 the room's set-up; the positions between
    // are the time slots, matched to the labels of time in order.
    QList<LessonEntry> less;
    QStringList time;

    static LessonDay fromJson(const QJsonObject &json);
};

// One weekly cookbook of the school.
struct Cookbook {
    int id = 0;
    QString title;
    qint64 stime = 0; // its first day; sent back to getRecipeCon
    qint64 dateline = 0;

    static Cookbook fromJson(const QJsonObject &json);
};

// The meals of one day of a cookbook, breakfast first.
struct CookbookDay {
    QString key; // the server's name of the day
    QStringList meals;
};

// A cookbook's days (getRecipeCon's data.main), in ascending text order of their keys.
struct CookbookDetail {
    QList<CookbookDay> days;

    static CookbookDetail fromJson(const QJsonObject &json);
};

class DailyApi {
public:
    static ApiCall<ApiList<PushItem>> getPushList(int sid, int cid);
    // day: the time stamp of local midnight of the day shown.
    static ApiCall<LessonDay> getMysub(int mid, qint64 day);
    static ApiCall<ApiList<Cookbook>> getRecipeList(int sid, int page, int rows);
    // id and stime of the chosen cookbook.
    static ApiCall<CookbookDetail> getRecipeCon(int id, qint64 stime);
};
