#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class IProcessCMD;
#include "TcpSocket.h"

// One chat client: a fresh TcpSocket per connect(), a connected flag kept from its events,
// and every event routed to the command processor.
class ClientTcpSocket : public QObject {
    Q_OBJECT

public:
    explicit ClientTcpSocket(IProcessCMD *processor, QObject *parent = nullptr);
    ~ClientTcpSocket() override;

    // Nothing when connected; otherwise a new transport for uri and port starts connecting.
    void connect(const QString &uri, quint16 port);
    // Closes the current transport (or abandons its attempt); connected() is false at once.
    void close();
    void setHeader(const QVariant &value);
    template <typename... Args> void send(const Args &...values) {
        sendArray(QVariantList{QVariant(values)...});
    }
    // tag: see TcpSocket::send.
    void sendArray(const QVariantList &params, const QString &tag = {});

    bool connected() const { return m_connected; }
    // True while the current transport is still trying to connect.
    bool connecting() const;
    TcpSocket *socket() const { return m_socket; }

signals:
    void lineWritten(const QString &tag);

private:
    void onEvent(const TcpSocketEvent &event);

    IProcessCMD *m_processor;
    QPointer<TcpSocket> m_socket;
    bool m_connected = false;
};
