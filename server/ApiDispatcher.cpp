/*
 * Takes an API action from its request to its finished answer. add and addAll fill m_actions, and
 * run checks the signature, the time, the action's name and the caller before it opens a
 * transaction and starts the handler. A handler either returns an object or writes its JSON
 * directly, and Outcome carries whichever was made to handleJson. The reply's status or the
 * exception thrown then decides between commit and rollback.
 */
#include "ApiDispatcher.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiError.h"
#include "ApiJsonWriter.h"
#include "ApiReply.h"
#include "ConstantTime.h"
#include "DatabaseError.h"
#include "RequestClock.h"
#include "ServerLog.h"
#include "protocol/Digest.h"

#include <QJsonDocument>

ApiDispatcher::ApiDispatcher(ApiContext &context, QString apiKey)
    : m_context(context), m_apiKey(std::move(apiKey)) {}

void ApiDispatcher::add(const QString &action, Handler handler, Access access) {
    // A name added twice keeps only the later entry.
    m_actions.insert(action, Entry{std::move(handler), nullptr, access});
}

void ApiDispatcher::addAll(std::initializer_list<Action> actions) {
    for (const Action &a : actions) {
        // The lambda holds this pointer for as long as the entry lives, so the context must
        // outlive the dispatcher. The function pointer is copied, since the list element is gone
        // after the call.
        ApiContext *ctx = &m_context;
        add(
            QString::fromLatin1(a.name),
            [ctx, fn = a.handler](const ApiRequest &r) { return fn(*ctx, r); }, a.access);
    }
}

void ApiDispatcher::addAll(std::initializer_list<WritingAction> actions) {
    // The handler stays empty here; run tells the two kinds apart by whether writer is set.
    for (const WritingAction &a : actions)
        m_actions.insert(QString::fromLatin1(a.name), Entry{{}, a.writer, a.access});
}

ApiDispatcher::Access ApiDispatcher::accessOf(const QString &action) const {
    const auto it = m_actions.constFind(action);
    // An unknown action reports Member, so only knows can tell whether it exists.
    return it == m_actions.constEnd() ? Access::Member : it->access;
}

QString ApiDispatcher::signatureFor(const QString &key, const QString &time) {
    return protocol::requestSignature(key, time);
}

bool ApiDispatcher::signatureValid(const ApiRequest &request) const {
    const QString time = request.rawText(QStringLiteral("s_time"));
    // all_of is true for an empty text, so emptiness needs its own test.
    if (time.isEmpty() || time.size() > 12 ||
        !std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QByteArray expected = signatureFor(m_apiKey, time).toLatin1();
    // Compared as sent: the digest is lower-case hexadecimal, and nothing else is it.
    const QByteArray given = request.rawText(QStringLiteral("s_sign")).toLatin1();
    return ConstantTime::equal(given, expected);
}

QByteArray ApiDispatcher::handleJson(const QString &action, ApiRequest request) const {
    Outcome outcome = run(action, std::move(request));
    // An empty json means the handler returned an object. A writer's answer has at least the
    // envelope, so it is never empty.
    if (outcome.json.isEmpty())
        return QJsonDocument(outcome.object).toJson(QJsonDocument::Compact);
    return std::move(outcome.json);
}

ApiDispatcher::Outcome ApiDispatcher::run(const QString &action, ApiRequest request) const {
    if (!signatureValid(request))
        return {ApiReply::fail(QStringLiteral("签名错误，请求被拒绝"))};
    // The time is judged only after the signature over it has held.
    if (!RequestClock::isFresh(request.rawText(QStringLiteral("s_time"))))
        return {ApiReply::fail(RequestClock::kSkewedMsg)};
    const auto it = m_actions.constFind(action);
    // The name comes from the request, so only its first 40 characters are repeated in the answer.
    if (it == m_actions.constEnd())
        return {ApiReply::fail(QStringLiteral("未知的接口：%1").arg(action.left(40)))};
    Database &db = m_context.db();
    try {
        // The caller is read before the transaction begins, which is why this part has its own
        // catch without a rollback. An action open to anyone gets no caller set, even if the
        // request carries a token.
        if (it->access != Access::Anyone) {
            std::optional<ApiCaller> caller =
                m_context.callerFor(request.rawText(QStringLiteral("s_token")));
            if (!caller)
                return {ApiReply::fail(AccessRules::kSessionEnded)};
            if (it->access == Access::Teacher && !caller->isTeacher())
                return {ApiReply::fail(AccessRules::kTeachersOnly)};
            request.setCaller(std::move(*caller));
        }
    } catch (const DatabaseError &e) {
        qCWarning(lcServer) << "session of action" << action << "not read:" << e.what();
        return {ApiReply::fail(QStringLiteral("服务器内部错误，请稍后再试"))};
    }
    if (!db.transaction())
        return {ApiReply::fail(QStringLiteral("服务器繁忙，请稍后再试"))};
    try {
        if (it->writer) {
            // As ApiReply::ok(data) serialises: the keys in order.
            Outcome outcome;
            // After an answer of 5000 bytes the next one reserves 5064; the first reserves just
            // 64. The size is only a hint, as the array still grows when needed.
            outcome.json.reserve(it->lastSize + 64);
            ApiJsonWriter out(outcome.json);
            out.beginObject();
            out.key(QLatin1StringView("data"));
            // If this throws, the half-written text goes away with the local outcome and the
            // handlers below build a fresh answer.
            it->writer(m_context, request, out);
            out.key(QLatin1StringView("msg"));
            out.value(QStringView(u"操作成功"));
            out.key(QLatin1StringView("status"));
            out.value(qint64(1));
            out.endObject();
            db.commit();
            it->lastSize = outcome.json.size();
            return outcome;
        }
        QJsonObject reply = it->handler(request);
        // A reply without a status reads as 0, so its changes are undone just like those of a
        // refusal that is returned instead of thrown.
        if (reply.value(QStringLiteral("status")).toInt() == 1)
            db.commit();
        else
            db.rollback();
        return {std::move(reply)};
    } catch (const ApiError &e) {
        if (e.keepsChanges())
            db.commit();
        else
            db.rollback();
        return {ApiReply::fail(e.message())};
    } catch (const DatabaseError &e) {
        // The details go to the log only; the user gets a general message.
        db.rollback();
        qCWarning(lcServer) << "action" << action << "failed:" << e.what();
        return {ApiReply::fail(QStringLiteral("服务器内部错误，请稍后再试"))};
    }
}
