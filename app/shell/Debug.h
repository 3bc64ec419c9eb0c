#pragma once

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

// The one logging category of the application; "kidlark.debug=false" silences it.
Q_DECLARE_LOGGING_CATEGORY(lcKidlark)

// Diagnostic lines: Debug::out(a, b, c) writes "a,b,c" as one line; no values, an empty line.
// Never pass a password, a key or a remembered credential.
class Debug {
public:
    template <typename... Args> static void out(const Args &...values) {
        if (!lcKidlark().isDebugEnabled())
            return;
        QStringList parts;
        parts.reserve(sizeof...(Args));
        (parts.append(text(values)), ...);
        write(parts.join(QLatin1Char(',')));
    }

    // The text form of one value as it appears in a line.
    static QString text(const QString &value) { return value; }
    static QString text(const char *value) { return QString::fromUtf8(value); }
    static QString text(const QByteArray &value) { return QString::fromUtf8(value); }
    static QString text(bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    static QString text(const QJsonObject &value);
    static QString text(const QJsonArray &value);
    static QString text(const QJsonValue &value);
    static QString text(const QVariant &value);
    template <typename T> static QString text(const T &value) {
        if constexpr (std::is_floating_point_v<T>) {
            return QString::number(value, 'g', QLocale::FloatingPointShortest);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return QString::number(value);
        } else {
            QString s;
            QDebug(&s).noquote().nospace() << value;
            return s;
        }
    }

private:
    static void write(const QString &line);
};
