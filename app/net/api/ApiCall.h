#pragma once

#include "ApiAnswer.h"
#include "net/HttpRequest.h"
#include "shell/ApiGuard.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <type_traits>

// One action of the platform, ready to send: its name, its fields and how its answer becomes
// a typed record. Made by the functions of the *Api headers, sent by the caller:
//
//     AccountApi::login(account, digest).send(this, [this](const ApiAnswer<LoginAnswer> &a) {
//         if (!a.ok()) { if (a.refused()) Global::showMsg(a.msgOr("登录失败")); return; }
//         Session::current().applyLogin(a->user, a->token);
//     });
class ApiCallBase {
public:
    using ReplyFunc = std::function<void(const ApiResult &reply)>;
    using FailFunc = std::function<void(const QString &reason)>;

    const QString &action() const { return m_action; }
    const QVariantMap &fields() const { return m_fields; }
    bool showsLoading() const { return m_overlay == HttpRequest::Overlay::Loading; }

    // The fields of a paged list: p counts from 1, rows is the page size.
    static QVariantMap paged(QVariantMap fields, int page, int rows);

protected:
    ApiCallBase(QString action, QVariantMap fields)
        : m_action(std::move(action)), m_fields(std::move(fields)) {}
    HttpRequest *post(const ApiGuard &to, ReplyFunc onReply, FailFunc onFailure) const;

    QString m_action;
    QVariantMap m_fields;
    HttpRequest::Overlay m_overlay = HttpRequest::Overlay::Loading;
};

template <class T> class ApiCall : public ApiCallBase {
public:
    using Parse = std::function<T(const ApiResult &reply)>;
    using Handler = std::function<void(const ApiAnswer<T> &answer)>;

    ApiCall(QString action, QVariantMap fields, Parse parse)
        : ApiCallBase(std::move(action), std::move(fields)), m_parse(std::move(parse)) {}
    // An action whose record is T::fromJson of the data object, or ApiDone.
    ApiCall(QString action, QVariantMap fields)
        : ApiCall(std::move(action), std::move(fields), &ApiCall::fromData) {}

    // Sent without the loading message (polls, background loads).
    ApiCall &quiet() {
        m_overlay = HttpRequest::Overlay::Quiet;
        return *this;
    }
    // Neither shows nor hides a message: for calls whose answer nobody waits for.
    ApiCall &unseen() {
        m_overlay = HttpRequest::Overlay::Untouched;
        return *this;
    }

    // Sends the action; done runs once, later, unless the guard is no longer live by then.
    HttpRequest *send(const ApiGuard &to, Handler done) const {
        auto parse = m_parse;
        auto shared = std::make_shared<Handler>(std::move(done));
        return post(
            to,
            [parse, shared](const ApiResult &reply) {
                if (!*shared)
                    return;
                (*shared)(reply.ok() ? ApiAnswer<T>::success(parse(reply), reply)
                                     : ApiAnswer<T>::refusal(reply));
            },
            [shared](const QString &reason) {
                if (*shared)
                    (*shared)(ApiAnswer<T>::failure(reason));
            });
    }

private:
    static T fromData(const ApiResult &reply) {
        if constexpr (std::is_same_v<T, ApiDone>)
            return {};
        else
            return T::fromJson(reply.dataObject());
    }

    Parse m_parse;
};
