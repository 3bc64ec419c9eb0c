/*
 * Builds a signed GET for the SMS service and hands its JSON answer to the callback. post() takes
 * the current time, lets fields() make the query and returns; onFinished() runs later, reads the
 * reply and schedules the object's deletion. One object therefore serves one request.
 */
#include "SmsRequest.h"

#include "HttpRequest.h"
#include "protocol/Digest.h"

#include "shell/AppConfig.h"
#include "shell/CommonFunc.h"
#include "shell/Debug.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

SmsRequest::SmsRequest(Callback callback, QObject *parent)
    : QObject(parent ? parent : &HttpRequest::network()), m_callback(std::move(callback)) {}

SmsRequest::~SmsRequest() {
    if (m_reply)
        m_reply->disconnect(this);
}

QUrlQuery SmsRequest::fields(const QString &phone, qint64 time) {
    // The time field and the signature share this one string, so the service signs the same text
    // that it receives.
    const QString stamp = QString::number(time);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ip"), LoopbackIp);
    // QUrlQuery leaves a plus sign as it is, and many servers read that as a space, so +86 goes
    // out as %2B86. The signature below covers the number as typed, not this encoded form.
    query.addQueryItem(QStringLiteral("phone"), QString::fromUtf8(QUrl::toPercentEncoding(phone)));
    query.addQueryItem(QStringLiteral("time"), stamp);
    query.addQueryItem(
        QStringLiteral("sign"),
        protocol::smsSignature(AppConfig::current().apiSmsKey, LoopbackIp, phone, stamp));
    return query;
}

void SmsRequest::post(const QString &phone) {
    QUrl url(AppConfig::current().apiSms);
    const QUrlQuery query = fields(phone, CommonFunc::nowToUnix());
    // Neither the number nor the signature: the fields' names only.
    QStringList names;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        names << name;
    Debug::out(QStringLiteral("sms request (%1)").arg(names.join(QLatin1Char(','))));
    // This replaces any query that the configured address already has.
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setTransferTimeout(HttpRequest::timeout());
    m_reply = HttpRequest::network().get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &SmsRequest::onFinished);
}

void SmsRequest::onFinished() {
    // The deletion is only queued, so the early return and the callback path can both still emit
    // handled().
    deleteLater();
    if (m_reply->error() != QNetworkReply::NoError) {
        Debug::out(QStringLiteral("sms request failed"), m_reply->errorString());
        emit handled();
        return;
    }
    QJsonParseError error{};
    const QByteArray body = m_reply->readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Debug::out(QStringLiteral("sms answer is not a JSON object"));
    } else {
        // The answer's data is the code's digest, from which the code follows: not written.
        Debug::out(HttpRequest::answerLine(QStringLiteral("sms"), doc.object(), body.size()));
        if (m_callback)
            m_callback(doc.object());
    }
    emit handled();
}
