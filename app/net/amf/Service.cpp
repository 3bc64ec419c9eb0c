/*
 * Wraps one method call in an AMF packet, posts it on HttpRequest's network manager and leaves the
 * reply to a PendingCall, whose failures come out as ioError.
 */
#include "Service.h"

#include "PendingCall.h"

#include "net/HttpRequest.h"
#include "protocol/AmfPacket.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

Service::Service(const QString &service, const QString &gatewayURL, int encoding, QObject *parent)
    : QObject(parent), m_service(service), m_gateway(gatewayURL), m_encoding(encoding) {}

PendingCall *Service::call(const QString &method, const QVariantList &args) {
    protocol::AmfPacket packet;
    // Encodings other than 3 fall back to 0.
    packet.version = m_encoding == 3 ? 3 : 0;
    // The counter rises before use, so the first call is "/1" and the next "/2".
    packet.messages.append(
        {m_service + QLatin1Char('.') + method, QStringLiteral("/%1").arg(++m_calls), args});
    QNetworkRequest request{QUrl(m_gateway)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-amf"));
    request.setTransferTimeout(HttpRequest::timeout());
    QNetworkReply *reply = HttpRequest::network().post(request, protocol::encodeAmfPacket(packet));
    auto *pending = new PendingCall(reply, this);
    connect(pending, &PendingCall::failed, this, &Service::ioError);
    // A QPointer, so lastCall() turns null once the call object is deleted.
    m_lastCall = pending;
    return pending;
}
