/*
 * Sends an action through HttpRequest, checking the guard inside both callbacks, so an answer or
 * failure that arrives when the guard is no longer live is dropped.
 */
#include "ApiCall.h"

#include "net/HttpRequest.h"

HttpRequest *ApiCallBase::post(const ApiGuard &to, ReplyFunc onReply, FailFunc onFailure) const {
    return HttpRequest::post(
        m_action, m_fields,
        HttpRequest::BodyCallback(
            [to, onReply = std::move(onReply)](const QJsonObject &json, const QByteArray &body) {
                if (to.live())
                    onReply(ApiResult(json, body));
            }),
        [to, onFailure = std::move(onFailure)](const QString &reason) {
            if (to.live())
                onFailure(reason);
        },
        m_overlay);
}

// fields is a copy, and p or rows entries already in it are replaced.
QVariantMap ApiCallBase::paged(QVariantMap fields, int page, int rows) {
    fields.insert(QStringLiteral("p"), page);
    fields.insert(QStringLiteral("rows"), rows);
    return fields;
}
