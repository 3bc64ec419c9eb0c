/*
 * Sends signed form posts and plain gets, and reports the outcome through callbacks. The shorter
 * post overloads adapt their arguments and end in the one that takes an Overlay, which adds time,
 * signature and token. Each request object owns its reply, waits for it to finish, runs the
 * matching callback, emits handled and then deletes itself. The timeout and the network manager
 * are shared through HttpState.
 */
#include "HttpRequest.h"

#include "protocol/Digest.h"
#include "shell/AppConfig.h"
#include "shell/AppContext.h"
#include "shell/CommonFunc.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/Session.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

struct HttpState {
    int timeoutMs = HttpRequest::DefaultTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> network;
};

// Pairs follow the map's key order. Fields a = "x&y" and b = "1+1" give "a=x%26y&b=1%2B1".
QByteArray formBody(const QVariantMap &fields) {
    QByteArray body;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!body.isEmpty())
            body += '&';
        // Every reserved character encoded, so that "+" and "&" in values survive.
        body += QUrl::toPercentEncoding(it.key()) + '=' +
                QUrl::toPercentEncoding(it.value().toString());
    }
    return body;
}

} // namespace

QString HttpRequest::signature(qint64 time, const QString &key) {
    return protocol::requestSignature(key, QString::number(time));
}

// Names the fields but leaves out their values, since these include the session token and the
// signature.
QString HttpRequest::traceLine(const QString &action, const QVariantMap &fields, qsizetype bytes) {
    return QStringLiteral("http %1 (%2): %3 bytes")
        .arg(action, fields.keys().join(QLatin1Char(',')))
        .arg(bytes);
}

QString HttpRequest::answerLine(const QString &action, const QJsonObject &answer, qsizetype bytes) {
    return QStringLiteral("http %1 answered: status %2, %3 bytes")
        .arg(action, answer.value(QStringLiteral("status")).toVariant().toString())
        .arg(bytes);
}

void HttpRequest::setTimeout(int msecs) {
    AppContext::get<HttpState>().timeoutMs = msecs;
}

int HttpRequest::timeout() {
    return AppContext::get<HttpState>().timeoutMs;
}

QNetworkAccessManager &HttpRequest::network() {
    HttpState &state = AppContext::get<HttpState>();
    // Made on first use and then shared by posts and gets.
    if (!state.network)
        state.network = std::make_unique<QNetworkAccessManager>();
    return *state.network;
}

HttpRequest *HttpRequest::post(const QString &action, const QVariantMap &args, Callback callback,
                               bool showLoading) {
    // The empty FailFunc means that a failure reaches the log but not the caller.
    return post(action, args, std::move(callback), {}, showLoading);
}

HttpRequest *HttpRequest::post(const QString &action, const QVariantMap &args, Callback callback,
                               FailFunc failed, bool showLoading) {
    BodyCallback withBody;
    // An empty callback must stay empty: wrapped in the lambda it would look set, and calling it
    // would throw std::bad_function_call.
    if (callback)
        withBody = [callback = std::move(callback)](const QJsonObject &result, const QByteArray &) {
            callback(result);
        };
    return post(action, args, std::move(withBody), std::move(failed), showLoading);
}

HttpRequest *HttpRequest::post(const QString &action, const QVariantMap &args,
                               BodyCallback callback, FailFunc failed, bool showLoading) {
    // Both values let the request hide the overlay when it is answered; false only keeps it from
    // showing a loading message. Leaving the overlay alone takes Overlay::Untouched.
    return post(action, args, std::move(callback), std::move(failed),
                showLoading ? Overlay::Loading : Overlay::Quiet);
}

HttpRequest *HttpRequest::post(const QString &action, const QVariantMap &args,
                               BodyCallback callback, FailFunc failed, Overlay overlay) {
    const QUrl url(AppConfig::current().apiUrl + action);
    QVariantMap fields = args;
    // One reading serves both s_time and s_sign. Two readings could fall in different seconds, and
    // the signature would not match the time sent with it.
    const qint64 time = CommonFunc::nowToUnix();
    fields.insert(QStringLiteral("s_time"), time);
    fields.insert(QStringLiteral("s_sign"), signature(time, AppConfig::current().apiKey));
    const QString token = Session::current().token();
    // The token comes from the session alone: one passed in args is replaced, or removed when
    // nobody is logged in.
    if (token.isEmpty())
        fields.remove(QStringLiteral("s_token"));
    else
        fields.insert(QStringLiteral("s_token"), token);
    const QByteArray body = formBody(fields);
    Debug::out(traceLine(action, fields, body.size()));

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // The platform's client would otherwise wait for ever on a server that never answers.
    request.setTransferTimeout(timeout());
    QNetworkAccessManager &manager = network();
    // The manager becomes the parent, so requests still running are destroyed along with it.
    auto *self = new HttpRequest(manager.post(request, body), std::move(callback),
                                 std::move(failed), &manager);
    self->m_action = action;
    // Kept because the session may change before the answer arrives: expire is given the token
    // this request went out with, not the one current by then.
    self->m_token = token;
    self->m_hidesOverlay = overlay != Overlay::Untouched;
    if (overlay == Overlay::Loading)
        Global::showMsg(QStringLiteral("加载中..."));
    // Read after showMsg, so that the request's own loading message does not pass for a newer one
    // in onFinished.
    self->m_messagesShown = Global::messagesShown();
    return self;
}

// Adds no signature, token or loading message. Setting m_text makes onFinished deliver the body as
// UTF-8 text instead of parsing it as JSON.
HttpRequest *HttpRequest::get(const QUrl &url, TextFunc callback, FailFunc failed) {
    Debug::out(url.toString());
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout());
    QNetworkAccessManager &manager = network();
    auto *self = new HttpRequest(manager.get(request), {}, std::move(failed), &manager);
    self->m_text = std::move(callback);
    return self;
}

HttpRequest::HttpRequest(QNetworkReply *reply, BodyCallback callback, FailFunc failed,
                         QObject *parent)
    : QObject(parent), m_reply(reply), m_callback(std::move(callback)),
      m_failed(std::move(failed)) {
    // The reply would otherwise belong to the manager and outlive this request; as a child it is
    // deleted with it.
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
}

HttpRequest::~HttpRequest() {
    // A reply dropped with the application object must not call back into a half-gone request.
    if (m_reply)
        m_reply->disconnect(this);
}

void HttpRequest::onFinished() {
    const QUrl url = m_reply->url();
    if (m_reply->error() != QNetworkReply::NoError) {
        // Qt aborts a reply that exceeds its transfer timeout and reports this as
        // OperationCanceledError.
        const bool timedOut = m_reply->error() == QNetworkReply::OperationCanceledError;
        Debug::out(timedOut ? QStringLiteral("http timed out") : QStringLiteral("http failed"),
                   url.toString(), m_reply->errorString());
        fail(timedOut ? QStringLiteral("timed out") : m_reply->errorString());
    } else if (m_text) {
        m_text(QString::fromUtf8(m_reply->readAll()));
    } else {
        // It hides its own "加载中..." or what was on display when it went out, never a message
        // shown since: another answer's refusal, or that the session ended.
        if (m_hidesOverlay && Global::messagesShown() == m_messagesShown)
            Global::hideMsg();
        // Comes after the hiding, so that a message shown by the callback stays up.
        deliverJson(m_reply->readAll());
    }
    emit handled();
    // Deletion waits for the event loop, because this slot still runs inside a signal of the
    // reply, which is a child of this object.
    deleteLater();
}

void HttpRequest::deliverJson(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON is not enough: a body of "[1]" parses but is an array, so it takes the failure
    // path too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Debug::out(QStringLiteral("http answer is not a JSON object"), m_reply->url().toString(),
                   QStringLiteral("%1 bytes").arg(body.size()));
        fail(QStringLiteral("answer is not a JSON object"));
        return;
    }
    const QJsonObject result = doc.object();
    Debug::out(answerLine(m_action, result, body.size()));
    // Once, here, for every screen: the server no longer knows this session.
    if (result.value(QStringLiteral("status")).toVariant().toInt() != 1 &&
        result.value(QStringLiteral("msg")).toString() == Session::SessionEndedMsg)
        Session::current().expire(m_token);
    // Runs for every JSON object, whatever its status, and after the session check. Callers must
    // look at status themselves, and may find the session already expired.
    if (m_callback)
        m_callback(result, body);
}

void HttpRequest::fail(const QString &reason) {
    if (m_failed)
        m_failed(reason);
}
