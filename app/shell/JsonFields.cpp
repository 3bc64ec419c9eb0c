/*
 * Turns loosely typed JSON values into fixed C++ types without ever failing. The numeric readers
 * are stacked: boolean falls back on integer, integer on stamp, so parsing and the range rules sit
 * in stamp alone.
 */
#include "JsonFields.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace JsonFields {

QString text(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Fractions are cut toward zero and spaces around text are ignored: " 12.9 " gives 12. A JSON bool
// is neither number nor text here and gives 0.
qint64 stamp(const QJsonValue &value) {
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // Out of range or not a number: no time rather than an undefined conversion.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
        return 0;
    return static_cast<qint64>(number);
}

int integer(const QJsonValue &value) {
    const qint64 n = stamp(value);
    // A value too wide for int becomes 0 instead of wrapping: 3000000000 reads as 0.
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return 0;
    return int(n);
}

bool boolean(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == QLatin1String("true") || integer(value) != 0;
    return integer(value) != 0;
}

QStringList texts(const QJsonValue &value) {
    QStringList list;
    // A value that is not an array gives an empty list; a null element stays as "", so positions
    // are kept.
    for (const QJsonValue &v : value.toArray())
        list << text(v);
    return list;
}

} // namespace JsonFields
