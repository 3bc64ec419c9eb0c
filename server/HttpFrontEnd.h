#pragma once

#include "HttpService.h"

#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>

class ApiContext;
class ApiDispatcher;
class HttpListener;
class SmsService;
class WebPages;
struct ServerOptions;

// Routes the platform's HTTP requests: the signed API and picture upload under /App/, the
// uploaded pictures, the SMS service, the AMF gateway, the push service's token endpoint,
// the version file and the web pages.
class HttpFrontEnd : public QObject, public HttpService {
    Q_OBJECT
public:
    using AmfHandler = std::function<QByteArray(const QByteArray &)>;
    // Bodies of every request but picture uploads.
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    HttpFrontEnd(ApiContext &context, ApiDispatcher &api, SmsService &sms, WebPages &pages,
                 const ServerOptions &options, QObject *parent = nullptr);
    ~HttpFrontEnd() override;

    void setAmfHandler(AmfHandler handler) { m_amf = std::move(handler); }

    // The port listened on, or 0 when listening failed.
    quint16 listen(const QHostAddress &address, quint16 port);
    HttpListener &listener() { return *m_listener; }

    qint64 bodyLimit(const HttpMessage &head) const override;
    HttpAnswer answer(const HttpMessage &request) override;
    HttpAnswer refuse(int status, const HttpMessage &head) override;

private:
    HttpAnswer api(const QString &action, const HttpMessage &request);
    HttpAnswer servePicture(const QString &name);
    HttpAnswer registerPushToken(const QString &token, const HttpMessage &request);
    bool pushAuthorised(const HttpMessage &request) const;

    ApiContext &m_context;
    ApiDispatcher &m_api;
    SmsService &m_sms;
    WebPages &m_pages;
    const ServerOptions &m_options;
    AmfHandler m_amf;
    std::unique_ptr<HttpListener> m_listener;
};
