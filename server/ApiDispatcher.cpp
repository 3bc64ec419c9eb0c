#include "ApiDispatcher.h"

#include "ApiContext.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "ConstantTime.h"
#include "DatabaseError.h"
#include "ServerLog.h"
#include "protocol/Digest.h"

ApiDispatcher::ApiDispatcher(ApiContext &context, QString apiKey)
    : m_context(context), m_apiKey(std::move(apiKey)) {}

void ApiDispatcher::add(const QString &action, Handler handler) {
    m_handlers.insert(action, std::move(handler));
}

void ApiDispatcher::addAll(std::initializer_list<std::pair<const char *, ContextHandler>> actions) {
    for (const auto &[name, fn] : actions) {
        ApiContext *ctx = &m_context;
        add(QString::fromLatin1(name), [ctx, fn = fn](const ApiRequest &r) { return fn(*ctx, r); });
    }
}

QString ApiDispatcher::signatureFor(const QString &key, const QString &time) {
    return protocol::requestSignature(key, time);
}

bool ApiDispatcher::signatureValid(const ApiRequest &request) const {
    const QString time = request.text(QStringLiteral("s_time"));
    if (time.isEmpty() || time.size() > 12 ||
        !std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QByteArray expected = signatureFor(m_apiKey, time).toLatin1();
    const QByteArray given = request.text(QStringLiteral("s_sign")).toLower().toLatin1();
    return ConstantTime::equal(given, expected);
}

QJsonObject ApiDispatcher::handle(const QString &action, const ApiRequest &request) const {
    if (!signatureValid(request))
        return ApiReply::fail(QStringLiteral("签名错误，请求被拒绝"));
    const auto it = m_handlers.constFind(action);
    if (it == m_handlers.constEnd())
        return ApiReply::fail(QStringLiteral("未知的接口：%1").arg(action.left(40)));
    Database &db = m_context.db();
    if (!db.transaction())
        return ApiReply::fail(QStringLiteral("服务器繁忙，请稍后再试"));
    try {
        QJsonObject reply = (*it)(request);
        if (reply.value(QStringLiteral("status")).toInt() == 1)
            db.commit();
        else
            db.rollback();
        return reply;
    } catch (const ApiError &e) {
        if (e.keepsChanges())
            db.commit();
        else
            db.rollback();
        return ApiReply::fail(e.message());
    } catch (const DatabaseError &e) {
        db.rollback();
        qCWarning(lcServer) << "action" << action << "failed:" << e.what();
        return ApiReply::fail(QStringLiteral("服务器内部错误，请稍后再试"));
    }
}
