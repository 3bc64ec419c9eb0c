/*
 * Turns a parsed request into an answer, choosing the handler by path and often by method; the
 * first match wins and a request that matches none gets a 404. The connection asks bodyLimit once
 * the head is read, then calls answer when the body is in, or refuse when the parser rejects the
 * request. Refusals under /App/ are JSON so that API clients can read them, elsewhere plain text.
 * The context, services and options are held by reference and must outlive this object.
 */
#include "HttpFrontEnd.h"

#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiReply.h"
#include "ApiRequest.h"
#include "ConstantTime.h"
#include "DatabaseError.h"
#include "HttpListener.h"
#include "PictureStore.h"
#include "ServerOptions.h"
#include "SmsService.h"
#include "WebPages.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString kUpload = QStringLiteral("uploadImage");

bool isRead(const HttpMessage &request) {
    return request.method == "GET" || request.method == "HEAD";
}

bool isUpload(const HttpMessage &request) {
    return request.path == QLatin1String("/App/") + kUpload;
}

HttpAnswer json(const QJsonObject &reply, int status = 200) {
    return HttpAnswer::json(reply, status);
}

} // namespace

// The listener has two owners, the unique_ptr and the QObject parent. The unique_ptr goes first
// and its deletion takes the listener off the parent's child list, so it is deleted once.
HttpFrontEnd::HttpFrontEnd(ApiContext &context, ApiDispatcher &api, SmsService &sms,
                           WebPages &pages, const ServerOptions &options, QObject *parent)
    : QObject(parent), m_context(context), m_api(api), m_sms(sms), m_pages(pages),
      m_options(options), m_listener(std::make_unique<HttpListener>(
                              *this,
                              HttpListener::Limits{options.httpConnectionsPerAddress,
                                                   options.httpIdleMs, options.httpRetryMs},
                              this)) {}

HttpFrontEnd::~HttpFrontEnd() {
    // Open connections call back into this object as their service, so they must go while its
    // members still exist.
    m_listener->close();
}

quint16 HttpFrontEnd::listen(const QHostAddress &address, quint16 port) {
    return m_listener->listen(address, port) ? m_listener->port() : 0;
}

qint64 HttpFrontEnd::bodyLimit(const HttpMessage &head) const {
    // The parser refuses a length above the limit, not one equal to it: for /App/login 1048576
    // bytes pass and 1048577 give a 413. The path is compared without its query, so the signing
    // fields of an upload do not matter here.
    return isUpload(head) ? PictureStore::kMaxBytes : kMaxBodyBytes;
}

HttpAnswer HttpFrontEnd::refuse(int status, const HttpMessage &head) {
    // A head refused before its request line was parsed has an empty path and gets plain text; one
    // refused at a later header already has its path.
    if (head.path.startsWith(QLatin1String("/App/"))) {
        QString msg = QStringLiteral("请求格式不正确");
        if (status == 413)
            msg = isUpload(head) ? QStringLiteral("图片不能超过10MB")
                                 : QStringLiteral("提交的内容过多");
        return json(ApiReply::fail(msg), status);
    }
    return HttpAnswer::text(status, QString::fromLatin1(HttpAnswer::reasonPhrase(status)));
}

HttpAnswer HttpFrontEnd::answer(const HttpMessage &request) {
    const QString &path = request.path;
    // No method test here: api() answers a wrong method itself with a JSON 405, where the routes
    // below let it fall through to the 404.
    if (path.startsWith(QLatin1String("/App/")))
        return api(path.mid(5), request);
    if (path.startsWith(PictureStore::pathPrefix()) && isRead(request))
        return servePicture(path.mid(PictureStore::pathPrefix().size()));
    if (path == QLatin1String("/apisms/index/send") && isRead(request))
        return json(m_sms.send(QUrlQuery(QString::fromUtf8(request.query))));
    if (path == QLatin1String("/AMF.aspx") && request.method == "POST") {
        if (!m_amf)
            return HttpAnswer(503, "AMF gateway unavailable");
        const QByteArray answer = m_amf(request.body);
        if (answer.isEmpty()) // not an AMF packet at all: no call to answer
            return HttpAnswer(400, "not an AMF request");
        return HttpAnswer(200, answer, "application/x-amf");
    }
    // The prefix is 19 characters long, so "/api/device_tokens/abc" passes on "abc".
    if (path.startsWith(QLatin1String("/api/device_tokens/")) && request.method == "PUT")
        return registerPushToken(path.mid(19), request);
    // setHeader returns a reference to the temporary answer, which is copied into the result
    // before the temporary ends.
    if (path == QLatin1String("/version.txt") && isRead(request))
        return HttpAnswer(200, m_options.versionText.toUtf8())
            .setHeader("Cache-Control", "no-store");
    // A prefix test alone, so "/Wap" followed by anything comes here; render() tells through found
    // whether there is such a page, and its HTML is sent with the 404 too.
    if (path.startsWith(QLatin1String("/Wap")) && isRead(request)) {
        bool found = false;
        const QByteArray html = m_pages.render(path, &found);
        return HttpAnswer(found ? 200 : 404, html, "text/html; charset=utf-8");
    }
    return HttpAnswer::text(404, QStringLiteral("页面不存在"));
}

HttpAnswer HttpFrontEnd::api(const QString &action, const HttpMessage &request) {
    if (request.method != "POST")
        return json(ApiReply::fail(QStringLiteral("请使用POST请求")), 405);
    const QHash<QString, QString> query = ApiRequest::parseForm(request.query);
    if (action == kUpload) {
        // The picture is the whole body; the signing fields travel in the query.
        ApiRequest upload(query);
        upload.setBody(request.body);
        return HttpAnswer::jsonText(m_api.handleJson(action, upload));
    }
    QHash<QString, QString> fields = ApiRequest::parseForm(request.body);
    // Query fields fill the gaps and the body wins: with a=1 in the body and a=2&b=3 in the query,
    // the API sees a=1 and b=3.
    for (auto it = query.begin(); it != query.end(); ++it) {
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    }
    return HttpAnswer::jsonText(m_api.handleJson(action, ApiRequest(std::move(fields))));
}

HttpAnswer HttpFrontEnd::servePicture(const QString &name) {
    std::optional<PictureStore::Picture> picture;
    try {
        picture = m_context.pictures().load(name);
    } catch (const DatabaseError &) {
    }
    // An unknown name and a database error both end here, as the exception leaves picture empty.
    if (!picture)
        return HttpAnswer::text(404, QStringLiteral("图片不存在"));
    HttpAnswer answer(200, picture->bytes, picture->mime);
    // Keeps browsers to the stored type instead of guessing one from the uploaded bytes.
    answer.setHeader("X-Content-Type-Options", "nosniff");
    answer.setHeader("Cache-Control", "max-age=86400");
    return answer;
}

bool HttpFrontEnd::pushAuthorised(const HttpMessage &request) const {
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Basic "))
        return false;
    const QByteArray given = QByteArray::fromBase64(header.mid(6).trimmed());
    // With key "u" and secret "p" this is "u:p", which a client sends as "Basic dTpw".
    const QByteArray expected =
        (m_options.pushKey + QLatin1Char(':') + m_options.pushSecret).toUtf8();
    return ConstantTime::equal(given, expected);
}

HttpAnswer HttpFrontEnd::registerPushToken(const QString &token, const HttpMessage &request) {
    // Checked before the token's form, so a caller without credentials gets the same 401 whatever
    // the token.
    if (!pushAuthorised(request)) {
        HttpAnswer refused(401, R"({"ok":false,"error":"Unauthorized"})", "application/json");
        refused.setHeader("WWW-Authenticate", "Basic realm=\"device tokens\"");
        return refused;
    }
    // Compiled once and shared by later calls. The token is the whole rest of the path, so "a/b"
    // fails on its slash.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
    if (!valid.match(token).hasMatch())
        return HttpAnswer(400, R"({"ok":false,"error":"Invalid device token"})",
                          "application/json");
    try {
        // Asked before recording, so that 201 can tell a new token from a repeated one, which gets
        // 200.
        const bool known = m_context.db().hasPushToken(token);
        m_context.db().recordPushToken(token);
        return HttpAnswer(known ? 200 : 201, R"({"ok":true})", "application/json");
    } catch (const DatabaseError &) {
        return HttpAnswer(500, R"({"ok":false,"error":"Storage failure"})", "application/json");
    }
}
