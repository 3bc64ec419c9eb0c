/*
 * Turns one absence entry of whatever JSON shape into the text that the inherited setView() puts
 * on the left of the row.
 */
#include "AbSenceResultDetail2ViewAdapter.h"

#include "shell/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString AbSenceResultDetail2ViewAdapter::entryText(const QJsonValue &entry) const {
    if (entry.isObject())
        return QString::fromUtf8(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact));
    if (entry.isArray())
        return QString::fromUtf8(QJsonDocument(entry.toArray()).toJson(QJsonDocument::Compact));
    return JsonFields::text(entry);
}
