#pragma once

#include "ApiCaller.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The fields of one API action, from the form body and the address's query, and who sent it.
// Every text a handler reads has a length cap: kDefaultMaxChars unless the handler allows
// more for a field whose use needs it.
class ApiRequest {
public:
    static constexpr int kDefaultMaxChars = 200;

    ApiRequest() = default;
    explicit ApiRequest(QHash<QString, QString> fields) : m_fields(std::move(fields)) {}

    // Decodes an application/x-www-form-urlencoded text ("+" is a space); the first of
    // repeated names wins. No action has many fields: beyond kMaxFields the rest is left out.
    static constexpr int kMaxFields = 256;
    static QHash<QString, QString> parseForm(QByteArrayView form);

    bool has(const QString &name) const { return m_fields.contains(name); }
    // Never a null text, so that it binds as "" rather than NULL. Throws ApiError when longer
    // than maxChars, naming the field as what when given.
    QString text(const QString &name, int maxChars = kDefaultMaxChars,
                 const QString &what = QString()) const;
    // Text with surrounding white space removed; throws ApiError when empty or longer than
    // maxChars, naming the field as what.
    QString requireText(const QString &name, const QString &what,
                        int maxChars = kDefaultMaxChars) const;
    // Without a cap, for the dispatcher's own checks of the signing fields.
    QString rawText(const QString &name) const { return m_fields.value(name, QStringLiteral("")); }
    // A decimal integer; throws ApiError when missing or not a number.
    qint64 requireInt(const QString &name) const;
    qint64 intOr(const QString &name, qint64 fallback) const;
    // Paging: p from 1, rows between 1 and 100 (10 when absent).
    int page() const;
    int pageSize() const;

    // The body as sent, for actions whose body is not a form (picture upload).
    const QByteArray &body() const { return m_body; }
    void setBody(QByteArray body) { m_body = std::move(body); }

    // Set by the dispatcher for actions that need a session.
    const ApiCaller &caller() const { return m_caller; }
    void setCaller(ApiCaller caller) { m_caller = std::move(caller); }

private:
    QHash<QString, QString> m_fields;
    QByteArray m_body;
    ApiCaller m_caller;
};
