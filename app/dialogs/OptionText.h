#pragma once

#include <QJsonValue>
#include <QString>

// The text of one option record: a text as it is, a number in decimal, anything else empty.
class OptionText {
public:
    static QString of(const QJsonValue &value) {
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return QString::number(value.toDouble());
        return {};
    }
};
