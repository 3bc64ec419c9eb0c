/*
 * Packs an action and its parameters into two binary arguments, sends them through a Service and
 * routes the answer to handlers. The gateway, service name, headers, status and shared handlers
 * live in one RpcState, so set the defaults before createRPC(), which copies them into the call.
 * Headers and status are read only in send(). Set onCompleted, onError and the parameters before
 * sending, since the call deletes itself after its answer or failure.
 */
#include "MessageRPC.h"

#include "ConnectionStatus.h"
#include "PendingCall.h"
#include "Service.h"

#include "protocol/Amf3.h"
#include "protocol/Zlib.h"
#include "shell/AppContext.h"
#include "shell/Debug.h"

#include <QJsonDocument>

namespace {

struct RpcState {
    QString gateway;
    QString service;
    std::function<void()> closedFunc;
    int connectionStatus = ConnectionStatus::Normal;
    MessageRPC::ResponseFunc noticeHandler;
    std::function<void(int)> failedHandler;
    QMap<QString, QString> headers;
    // Declared last and so destroyed first: calls still open are deleted while the handlers and
    // headers above exist.
    QObject calls; // owns the calls not yet finished
};

RpcState &rpc() {
    return AppContext::get<RpcState>();
}

QString base64(const QString &text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Every element goes out as text; lists and objects as their JSON.
QString asText(const QVariant &value) {
    const int type = value.metaType().id();
    // A list or map has no plain text form in QVariant, so toString() would lose its content. The
    // list [1, 2] goes out as the text [1,2], the number 7 as 7.
    if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

// The order is fixed: UTF-8, Base64 for each text, one AMF3 list, then zlib over the whole. The
// action "1" enters the list as "MQ==".
QByteArray packList(const QStringList &texts) {
    QVariantList list;
    for (const QString &t : texts)
        list.append(base64(t));
    return protocol::zlib::compress(protocol::amf3::encode(list));
}

} // namespace

MessageRPC *MessageRPC::createRPC(const QString &actionName, const QString &remoteService,
                                  const QString &gateway) {
    RpcState &s = rpc();
    return new MessageRPC(actionName, remoteService.isEmpty() ? s.service : remoteService,
                          gateway.isEmpty() ? s.gateway : gateway, &s.calls);
}

MessageRPC::MessageRPC(const QString &actionName, const QString &service, const QString &gateway,
                       QObject *parent)
    : QObject(parent), m_actionName(actionName), m_service(new Service(service, gateway, 3, this)) {
    connect(m_service, &Service::ioError, this, [this](const QString &reason) {
        Debug::out(QStringLiteral("服务器连接失败"), reason);
        deleteLater();
    });
}

void MessageRPC::setGateway(const QString &address) {
    rpc().gateway = address;
    Debug::out(QStringLiteral("Gateway:") + address);
}

void MessageRPC::setRemoteService(const QString &name) {
    rpc().service = name;
    Debug::out(QStringLiteral("Remote:") + name);
}

void MessageRPC::setClosedFunc(std::function<void()> func) {
    rpc().closedFunc = std::move(func);
}

void MessageRPC::setHeaders(const QString &key, const QString &value) {
    rpc().headers.insert(key, value);
}

// Returns a reference into the shared state, so assigning to it affects each call not yet sent.
int &MessageRPC::connectionStatus() {
    return rpc().connectionStatus;
}

MessageRPC::ResponseFunc &MessageRPC::noticeHandler() {
    return rpc().noticeHandler;
}

std::function<void(int)> &MessageRPC::failedHandler() {
    return rpc().failedHandler;
}

QByteArray MessageRPC::headerBytes() const {
    QStringList texts;
    // Keys and values alternate in one flat list, sorted by key: a=1 and b=2 give a, 1, b, 2.
    const QMap<QString, QString> &headers = rpc().headers;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        texts << it.key() << it.value();
    return packList(texts);
}

QByteArray MessageRPC::bodyBytes() const {
    QStringList texts{m_actionName};
    for (const QVariant &p : m_parameters)
        texts.append(asText(p));
    return packList(texts);
}

void MessageRPC::send() {
    RpcState &s = rpc();
    // A closed status ends the call here: closedFunc runs if set, but neither onCompleted nor
    // onError does.
    if (s.connectionStatus == ConnectionStatus::Closed) {
        if (s.closedFunc)
            s.closedFunc();
        deleteLater();
        return;
    }
    PendingCall *call = m_service->call(QStringLiteral("Say"), {headerBytes(), bodyBytes()});
    connect(call, &PendingCall::result, this, &MessageRPC::onResult);
    connect(call, &PendingCall::fault, this, &MessageRPC::onFault);
}

void MessageRPC::onResult(const ResultEvent &event) {
    deleteLater();
    const QVariant &answer = event.result;
    // Without an answer or an onCompleted, the shared handlers below do not run either.
    if (!answer.isValid() || protocol::amf3::isNull(answer) || !onCompleted)
        return;
    if (showLoading)
        Debug::out(QStringLiteral("[AMF]:") + Debug::text(answer));
    Response response = Response::fromAnswer(answer.toMap());
    // The answer carries neither of these, so the call adds them for handlers that need to know
    // what was asked.
    response.sendParam = m_parameters;
    response.clientParam = m_clientParams;
    RpcState &s = rpc();
    // The shared handlers run before the call's own. Success false with Code 5 and NoticeType 2
    // runs noticeHandler, then failedHandler(5), then onCompleted.
    if (response.noticeType > 0 && s.noticeHandler)
        s.noticeHandler(response);
    if (!response.success && s.failedHandler)
        s.failedHandler(response.code);
    onCompleted(response);
}

void MessageRPC::onFault(const FaultEvent &event) {
    deleteLater();
    if (onError)
        onError(event.description());
}
