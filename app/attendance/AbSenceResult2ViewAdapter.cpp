/*
 * Turns a per-child record into the two cell texts of its row. A key of "12-Ann" with rows 4 gives
 * "Ann" and "4次"; a key of "Ann" is used whole.
 */
#include "AbSenceResult2ViewAdapter.h"

#include "shell/JsonFields.h"

AbSenceResult2ViewAdapter::AbSenceResult2ViewAdapter() : AbSenceResultViewAdapter({0.5, 0.5}) {}

QString AbSenceResult2ViewAdapter::childName(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    return parts.size() >= 2 ? parts.at(1) : key;
}

QStringList AbSenceResult2ViewAdapter::texts(const QJsonObject &record) {
    return {childName(JsonFields::text(record, "key")),
            QString::number(JsonFields::integer(record, "rows")) + QStringLiteral("次")};
}
