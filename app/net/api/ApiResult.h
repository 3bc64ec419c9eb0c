#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The platform's answer envelope: {status, msg, data, rows}. Read here and nowhere else.
class ApiResult {
public:
    ApiResult() = default;
    explicit ApiResult(QJsonObject json, QByteArray body = {})
        : m_json(std::move(json)), m_body(std::move(body)) {}

    // status 1 (as a number or as text): the action succeeded.
    bool ok() const;
    // The server's message for the user; empty when it sent none.
    QString msg() const;
    QJsonValue data() const { return m_json.value(QLatin1String("data")); }
    // data as an object, or an empty one.
    QJsonObject dataObject() const { return data().toObject(); }
    // data as a list (a page of a paged list), or an empty one.
    QJsonArray rows() const { return data().toArray(); }
    // The total number of rows on all pages of a paged list; 0 when not given.
    int total() const;
    const QJsonObject &json() const { return m_json; }
    // The text the answer was read from, for the few readers that need the order in which
    // it lists an object's keys (QJsonObject sorts them); empty for answers built in code.
    const QByteArray &body() const { return m_body; }

private:
    QJsonObject m_json;
    QByteArray m_body;
};
