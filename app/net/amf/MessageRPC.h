#pragma once

#include "Response.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class Service;
struct FaultEvent;
struct ResultEvent;

// One call of the platform's AMF gateway: remote method "Say" of a service, with two
// zlib-compressed AMF3 lists of Base64 texts (the headers, then the action name and its
// parameters). A call deletes itself once it has been answered or has failed.
//
//     MessageRPC *rpc = MessageRPC::createRPC(QStringLiteral("1"), service, gateway);
//     rpc->addParameter(token);
//     rpc->onCompleted = [](const Response &r) { ... };
//     rpc->send();
class MessageRPC : public QObject {
    Q_OBJECT

public:
    using ResponseFunc = std::function<void(const Response &)>;

    // A missing service or gateway takes the default.
    static MessageRPC *createRPC(const QString &actionName, const QString &remoteService = {},
                                 const QString &gateway = {});

    static void setGateway(const QString &address);
    static void setRemoteService(const QString &name);
    static void setClosedFunc(std::function<void()> func);
    static void setHeaders(const QString &key, const QString &value);
    // ConnectionStatus::Normal, or Closed to stop all sending.
    static int &connectionStatus();
    static ResponseFunc &noticeHandler();
    static std::function<void(int code)> &failedHandler();

    void addParameter(const QVariant &value) { m_parameters.append(value); }
    void setParameters(const QVariantList &list) { m_parameters = list; }
    void setClientParam(const QString &key, const QVariant &value) { m_clientParams[key] = value; }
    const QVariantList &parameters() const { return m_parameters; }
    const QVariantMap &clientParams() const { return m_clientParams; }
    const QString &actionName() const { return m_actionName; }
    Service *service() const { return m_service; }

    ResponseFunc onCompleted;
    std::function<void(const QString &description)> onError;
    bool showLoading = true;

    void send();

    // The two arguments of Say as they are sent.
    QByteArray headerBytes() const;
    QByteArray bodyBytes() const;

private:
    MessageRPC(const QString &actionName, const QString &service, const QString &gateway,
               QObject *parent);
    void onResult(const ResultEvent &event);
    void onFault(const FaultEvent &event);

    QString m_actionName;
    Service *m_service;
    QVariantList m_parameters;
    QVariantMap m_clientParams;
};
