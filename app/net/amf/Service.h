#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class PendingCall;

// A proxy for one remote service at one AMF gateway: call(method, args) posts a remoting
// request whose target is "service.method". Failures of the gateway connection itself are
// passed on as ioError.
class Service : public QObject {
    Q_OBJECT

public:
    // encoding 3 sends AMF3 values, 0 plain AMF0.
    Service(const QString &service, const QString &gatewayURL, int encoding = 0,
            QObject *parent = nullptr);

    QString service() const { return m_service; }
    void setService(const QString &service) { m_service = service; }
    QString gatewayURL() const { return m_gateway; }
    void setGatewayURL(const QString &url) { m_gateway = url; }
    int objectEncoding() const { return m_encoding; }

    PendingCall *call(const QString &method, const QVariantList &args);
    PendingCall *lastCall() const { return m_lastCall; }

signals:
    void ioError(const QString &reason);

private:
    QString m_service;
    QString m_gateway;
    int m_encoding;
    int m_calls = 0;
    QPointer<PendingCall> m_lastCall;
};
