#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The platform's answer envelope: {status, msg, data, rows}. Read here and nowhere else.
class ApiResult {
public:
    ApiResult() = default;
    explicit ApiResult(QJsonObject json) : m_json(std::move(json)) {}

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

private:
    QJsonObject m_json;
};
