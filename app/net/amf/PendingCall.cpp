/*
 * Waits for one network reply, decodes it as an AMF packet and raises exactly one of three
 * signals.
 */
#include "PendingCall.h"

#include "protocol/AmfPacket.h"

#include <QNetworkReply>

PendingCall::PendingCall(QNetworkReply *reply, QObject *parent) : QObject(parent), m_reply(reply) {
    // Registered so that the events can also pass through queued connections.
    qRegisterMetaType<ResultEvent>();
    qRegisterMetaType<FaultEvent>();
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &PendingCall::onFinished);
}

PendingCall::~PendingCall() {
    if (m_reply)
        m_reply->disconnect(this);
}

void PendingCall::onFinished() {
    deleteLater();
    if (m_reply->error() != QNetworkReply::NoError) {
        emit failed(m_reply->errorString());
        return;
    }
    const auto packet = protocol::decodeAmfPacket(m_reply->readAll());
    // An undecodable packet brings its own error text; an empty one has none, and first() needs at
    // least one message.
    if (!packet || packet->messages.isEmpty()) {
        emit failed(packet ? QStringLiteral("answer without a message") : packet.error());
        return;
    }
    const protocol::AmfMessage &answer = packet->messages.first();
    // The ending of the target tells the outcome: /1/onResult raises result, /1/onStatus raises
    // fault.
    if (answer.targetUri.endsWith(QLatin1String("/onResult")))
        emit result(ResultEvent{ResultEvent::RESULT, answer.body});
    else if (answer.targetUri.endsWith(QLatin1String("/onStatus")))
        emit fault(FaultEvent{FaultEvent::FAULT, answer.body});
    else
        emit failed(QStringLiteral("answer for an unknown target: ") + answer.targetUri);
}
