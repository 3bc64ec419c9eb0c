#pragma once

#include "ApiCall.h"

#include <QJsonObject>
#include <QString>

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

class DailyApi {
public:
    static ApiCall<ApiList<PushItem>> getPushList(int sid, int cid);
};
