#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

// Lists inside a record's data. Some of them (absence details, a day's meals) the platform
// sends as a list or as an object whose property values are the entries.
namespace JsonRows {

// value as a list: a list as it is, an object's property values in key order (QJsonObject
// keeps its keys sorted), anything else empty.
QJsonArray listOf(const QJsonValue &value);

// Every entry of the list through T::fromJson (none when value is not a list); entries that
// are not objects read as empty records.
template <class T> QList<T> recordsOf(const QJsonValue &value) {
    QList<T> records;
    const QJsonArray rows = value.toArray();
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(T::fromJson(row.toObject()));
    return records;
}

} // namespace JsonRows
