#pragma once

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <functional>

class ApiContext;
class ApiDispatcher;
class SmsService;
class WebPages;
struct ServerOptions;

// Routes the platform's HTTP requests: the signed API and picture upload under /App/, the
// uploaded pictures, the SMS service, the AMF gateway, the push service's token endpoint,
// the version file and the web pages.
class HttpFrontEnd : public QAbstractHttpServer {
    Q_OBJECT
public:
    using AmfHandler = std::function<QByteArray(const QByteArray &)>;

    HttpFrontEnd(ApiContext &context, ApiDispatcher &api, SmsService &sms, WebPages &pages,
                 const ServerOptions &options, QObject *parent = nullptr);

    void setAmfHandler(AmfHandler handler) { m_amf = std::move(handler); }

    static QHttpServerResponder responderFor(const QHttpServerRequest &request, QTcpSocket *socket);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void upload(const QHttpServerRequest &request, QTcpSocket *socket);
    void servePicture(const QString &name, const QHttpServerRequest &request, QTcpSocket *socket);
    void registerPushToken(const QString &token, const QHttpServerRequest &request,
                           QTcpSocket *socket);
    bool pushAuthorised(const QHttpServerRequest &request) const;

    ApiContext &m_context;
    ApiDispatcher &m_api;
    SmsService &m_sms;
    WebPages &m_pages;
    const ServerOptions &m_options;
    AmfHandler m_amf;
};
