/*
 * Builds the answer envelopes; page() starts from ok() and adds the total number of rows.
 */
#include "ApiReply.h"

QJsonObject ApiReply::ok(const QJsonValue &data, const QString &msg) {
    QJsonObject reply{{QStringLiteral("status"), 1}, {QStringLiteral("msg"), msg}};
    // Undefined or null data leaves the key out, while an empty array still goes in.
    if (!data.isUndefined() && !data.isNull())
        reply.insert(QStringLiteral("data"), data);
    return reply;
}

QJsonObject ApiReply::page(const QJsonArray &data, qint64 total) {
    QJsonObject reply = ok(data);
    reply.insert(QStringLiteral("data"), data);
    reply.insert(QStringLiteral("rows"), total);
    return reply;
}

QJsonObject ApiReply::fail(const QString &msg) {
    return QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("msg"), msg}};
}
