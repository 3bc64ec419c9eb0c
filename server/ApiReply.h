#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The answer envelope every action returns: status, msg, data and, for pages, rows.
class ApiReply {
public:
    static QJsonObject ok(const QJsonValue &data = QJsonValue(),
                          const QString &msg = QStringLiteral("操作成功"));
    static QJsonObject page(const QJsonArray &data, qint64 total);
    static QJsonObject fail(const QString &msg);
};
