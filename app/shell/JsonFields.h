#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Reading one field of a server record the way every record converter does: the platform
// sends numbers as numbers or as decimal text, and texts now and then as numbers, so each
// reader accepts both; a missing or null field reads as 0, "" or an empty list.
namespace JsonFields {

QString text(const QJsonValue &value);
int integer(const QJsonValue &value);
qint64 stamp(const QJsonValue &value); // seconds since 1970, number or text
bool boolean(const QJsonValue &value);
QStringList texts(const QJsonValue &value); // a list of texts (or numbers)

inline QString text(const QJsonObject &o, const char *field) {
    return text(o.value(QLatin1String(field)));
}
inline int integer(const QJsonObject &o, const char *field) {
    return integer(o.value(QLatin1String(field)));
}
inline qint64 stamp(const QJsonObject &o, const char *field) {
    return stamp(o.value(QLatin1String(field)));
}
inline QStringList texts(const QJsonObject &o, const char *field) {
    return texts(o.value(QLatin1String(field)));
}

} // namespace JsonFields
