#pragma once

#include "ApiRequest.h"

#include <QHash>
#include <QJsonObject>
#include <functional>
#include <initializer_list>
#include <utility>

class ApiContext;

// Checks the signature of an action and runs its handler; every failure becomes an answer
// with status 0 and a message, never an exception or a crash.
class ApiDispatcher {
public:
    using Handler = std::function<QJsonObject(const ApiRequest &)>;

    ApiDispatcher(ApiContext &context, QString apiKey);

    using ContextHandler = QJsonObject (*)(ApiContext &, const ApiRequest &);

    void add(const QString &action, Handler handler);
    // Adds handlers that take the shared context, by action name.
    void addAll(std::initializer_list<std::pair<const char *, ContextHandler>> actions);
    bool knows(const QString &action) const { return m_handlers.contains(action); }
    int actionCount() const { return int(m_handlers.size()); }

    QJsonObject handle(const QString &action, const ApiRequest &request) const;

    // s_sign must be md5(key|s_time|key) in hexadecimal.
    bool signatureValid(const ApiRequest &request) const;
    static QString signatureFor(const QString &key, const QString &time);

private:
    ApiContext &m_context;
    QString m_apiKey;
    QHash<QString, Handler> m_handlers;
};
