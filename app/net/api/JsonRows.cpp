/*
 * Brings a value that may be a list or an object into one list form, dropping an object's keys.
 */
#include "JsonRows.h"

namespace JsonRows {

QJsonArray listOf(const QJsonValue &value) {
    if (value.isArray())
        return value.toArray();
    QJsonArray list;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            list.append(it.value());
    }
    return list;
}

} // namespace JsonRows
