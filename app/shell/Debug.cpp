/*
 * Turns JSON and variant values into text for diagnostic lines and writes finished lines to the
 * "kidlark" logging category. Objects and arrays become compact JSON; QVariant maps and lists take
 * the same path by way of QJsonValue.
 */
#include "Debug.h"

Q_LOGGING_CATEGORY(lcKidlark, "kidlark")

QString Debug::text(const QJsonObject &value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

QString Debug::text(const QJsonArray &value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

QString Debug::text(const QJsonValue &value) {
    if (value.isObject())
        return text(value.toObject());
    if (value.isArray())
        return text(value.toArray());
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return text(value.toBool());
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Null and undefined both end here.
    return QStringLiteral("null");
}

QString Debug::text(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.canConvert<QString>() && value.metaType().id() != QMetaType::QVariantMap &&
        value.metaType().id() != QMetaType::QVariantList)
        return value.toString();
    return text(QJsonValue::fromVariant(value));
}

void Debug::write(const QString &line) {
    // Without noquote, QDebug would put the line in quotes and escape characters in it.
    qCDebug(lcKidlark).noquote() << line;
}
