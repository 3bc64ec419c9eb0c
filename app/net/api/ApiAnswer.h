#pragma once

#include "ApiResult.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <utility>

// What one typed call brings back: the record (status 1), the server's refusal (status not 1,
// with its msg), or a transport failure (no answer, an HTTP error, a body that is not JSON).
// A screen shows a refusal's msg; a transport failure was already written to the debug output
// and, as the platform's client does, leaves the screen as it was.
template <class T> class ApiAnswer {
public:
    enum class Outcome { Ok, Refused, Failed };

    static ApiAnswer success(T value, ApiResult reply) {
        return ApiAnswer(Outcome::Ok, std::move(value), std::move(reply), {});
    }
    static ApiAnswer refusal(ApiResult reply) {
        return ApiAnswer(Outcome::Refused, T{}, std::move(reply), {});
    }
    static ApiAnswer failure(QString reason) {
        return ApiAnswer(Outcome::Failed, T{}, ApiResult(), std::move(reason));
    }

    bool ok() const { return m_outcome == Outcome::Ok; }
    bool refused() const { return m_outcome == Outcome::Refused; }
    bool failed() const { return m_outcome == Outcome::Failed; }
    Outcome outcome() const { return m_outcome; }

    // The record; a default one unless ok().
    const T &value() const { return m_value; }
    const T *operator->() const { return &m_value; }
    const T &operator*() const { return m_value; }

    // A refusal's message from the server ("" when it sent none, or when not refused).
    QString msg() const { return refused() ? m_reply.msg() : QString(); }
    // The refusal's message, or the given text when the server said nothing.
    QString msgOr(const QString &fallback) const {
        const QString m = msg();
        return m.isEmpty() ? fallback : m;
    }
    // Why the transport failed (debug output only).
    const QString &failureReason() const { return m_reason; }
    const ApiResult &reply() const { return m_reply; }

private:
    ApiAnswer(Outcome outcome, T value, ApiResult reply, QString reason)
        : m_outcome(outcome), m_value(std::move(value)), m_reply(std::move(reply)),
          m_reason(std::move(reason)) {}

    Outcome m_outcome;
    T m_value;
    ApiResult m_reply;
    QString m_reason;
};

// Actions whose answer carries nothing beyond status and msg.
struct ApiDone {};

// The records of a list action: one page of a paged list, or the whole list. json holds the
// same rows as the server sent them, for list views that render rows from JSON.
template <class T> struct ApiList {
    QList<T> items;
    QJsonArray json;
    int total = 0; // all rows on all pages ("rows"); the item count for unpaged lists

    template <class Parse> static ApiList read(const ApiResult &reply, Parse parse, bool paged) {
        ApiList list;
        list.json = reply.rows();
        list.items.reserve(list.json.size());
        for (const QJsonValue &row : std::as_const(list.json))
            list.items.append(parse(row.toObject()));
        list.total = paged ? reply.total() : int(list.items.size());
        return list;
    }
    // Parsers for ApiCall: every row through T::fromJson, total from "rows" or the count.
    static ApiList pageOf(const ApiResult &reply) { return read(reply, &T::fromJson, true); }
    static ApiList allOf(const ApiResult &reply) { return read(reply, &T::fromJson, false); }
};
