#pragma once

#include <QHash>
#include <QString>

// The fields of one API action, from the form body and the address's query.
class ApiRequest {
public:
    ApiRequest() = default;
    explicit ApiRequest(QHash<QString, QString> fields) : m_fields(std::move(fields)) {}

    // Decodes an application/x-www-form-urlencoded text ("+" is a space); the first of
    // repeated names wins.
    static QHash<QString, QString> parseForm(const QByteArray &form);

    bool has(const QString &name) const { return m_fields.contains(name); }
    // Never a null text, so that it binds as "" rather than NULL.
    QString text(const QString &name) const { return m_fields.value(name, QStringLiteral("")); }
    // Text with surrounding white space removed; throws ApiError when empty.
    QString requireText(const QString &name, const QString &what) const;
    // A decimal integer; throws ApiError when missing or not a number.
    qint64 requireInt(const QString &name) const;
    qint64 intOr(const QString &name, qint64 fallback) const;
    // Paging: p from 1, rows between 1 and 100 (10 when absent).
    int page() const;
    int pageSize() const;

private:
    QHash<QString, QString> m_fields;
};
