#pragma once

#include "ApiRequest.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <functional>
#include <initializer_list>

class ApiContext;
class ApiJsonWriter;

// Checks the signature of an action, who calls it, and runs its handler in one transaction;
// every failure becomes an answer with status 0 and a message, never an exception or a crash.
// Each action says who may call it when it is added, in one line:
//
//     d.addAll({{"login", login, Access::Anyone},
//               {"getNoticeList", getNoticeList},              // any member with a session
//               {"addNoticeCon", addNoticeCon, Access::Teacher}});
//
// What a member may do with the ids a request names is the handler's part (AccessRules).
// A hot read may write its answer's data itself while it reads its rows (a DataWriter, added
// the same way); the dispatcher writes the envelope around it, as ApiReply::ok serialises.
class ApiDispatcher {
public:
    enum class Access {
        Anyone,  // no session needed
        Member,  // a live session: req.caller() is its member
        Teacher, // a live session of a teacher
    };
    using Handler = std::function<QJsonObject(const ApiRequest &)>;
    using ContextHandler = QJsonObject (*)(ApiContext &, const ApiRequest &);
    // Writes the data of a successful answer; what it refuses it throws, and nothing it wrote
    // is sent.
    using DataWriter = void (*)(ApiContext &, const ApiRequest &, ApiJsonWriter &);
    struct Action {
        const char *name;
        ContextHandler handler;
        Access access = Access::Member;
    };
    struct WritingAction {
        const char *name;
        DataWriter writer;
        Access access = Access::Member;
    };

    ApiDispatcher(ApiContext &context, QString apiKey);

    void add(const QString &action, Handler handler, Access access = Access::Member);
    // Adds handlers that take the shared context, by action name.
    void addAll(std::initializer_list<Action> actions);
    void addAll(std::initializer_list<WritingAction> actions);
    bool knows(const QString &action) const { return m_actions.contains(action); }
    int actionCount() const { return int(m_actions.size()); }
    Access accessOf(const QString &action) const;

    // The answer as compact JSON (UTF-8), as the HTTP API sends it.
    QByteArray handleJson(const QString &action, ApiRequest request) const;

    // s_sign must be md5(key|s_time|key) in lower-case hexadecimal.
    bool signatureValid(const ApiRequest &request) const;
    static QString signatureFor(const QString &key, const QString &time);

private:
    struct Entry {
        Handler handler;
        DataWriter writer = nullptr;
        Access access;
        // The last answer's size, so that the next one is written without growing.
        mutable qsizetype lastSize = 0;
    };
    // An answer either as an object or, from a DataWriter, already written.
    struct Outcome {
        Outcome(QJsonObject reply = {}) : object(std::move(reply)) {}
        QJsonObject object;
        QByteArray json;
    };

    Outcome run(const QString &action, ApiRequest request) const;

    ApiContext &m_context;
    QString m_apiKey;
    QHash<QString, Entry> m_actions;
};
