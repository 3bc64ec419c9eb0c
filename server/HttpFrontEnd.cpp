#include "HttpFrontEnd.h"

#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "ConstantTime.h"
#include "DatabaseError.h"
#include "PictureStore.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "SmsService.h"
#include "WebPages.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

namespace {

void writeJson(const QHttpServerRequest &request, QTcpSocket *socket, const QJsonObject &reply,
               Status status = Status::Ok) {
    const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    auto responder = HttpFrontEnd::responderFor(request, socket);
    responder.write(
        body, {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}},
        status);
}

// "//App/login" and "/App/login" are the same address.
QString normalisedPath(const QUrl &url) {
    QString path = url.path(QUrl::FullyDecoded);
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    path.replace(slashes, QStringLiteral("/"));
    return path;
}

} // namespace

HttpFrontEnd::HttpFrontEnd(ApiContext &context, ApiDispatcher &api, SmsService &sms,
                           WebPages &pages, const ServerOptions &options, QObject *parent)
    : QAbstractHttpServer(parent), m_context(context), m_api(api), m_sms(sms), m_pages(pages),
      m_options(options) {}

QHttpServerResponder HttpFrontEnd::responderFor(const QHttpServerRequest &request,
                                                QTcpSocket *socket) {
    return makeResponder(request, socket);
}

bool HttpFrontEnd::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const QString path = normalisedPath(request.url());
    const Method method = request.method();

    if (path.startsWith(QLatin1String("/App/"))) {
        const QString action = path.mid(5);
        if (method != Method::Post) {
            writeJson(request, socket, ApiReply::fail(QStringLiteral("请使用POST请求")),
                      Status::MethodNotAllowed);
        } else if (action == QLatin1String("uploadImage")) {
            upload(request, socket);
        } else {
            QHash<QString, QString> fields = ApiRequest::parseForm(request.body());
            // Signing fields may also travel in the query, as the upload sends them.
            const auto query =
                ApiRequest::parseForm(request.url().query(QUrl::FullyEncoded).toUtf8());
            for (auto it = query.begin(); it != query.end(); ++it) {
                if (!fields.contains(it.key()))
                    fields.insert(it.key(), it.value());
            }
            writeJson(request, socket, m_api.handle(action, ApiRequest(fields)));
        }
        return true;
    }
    if (path.startsWith(PictureStore::pathPrefix()) && method == Method::Get) {
        servePicture(path.mid(PictureStore::pathPrefix().size()), request, socket);
        return true;
    }
    if (path == QLatin1String("/apisms/index/send") && method == Method::Get) {
        writeJson(request, socket, m_sms.send(request.query()));
        return true;
    }
    if (path == QLatin1String("/AMF.aspx") && method == Method::Post) {
        auto responder = makeResponder(request, socket);
        if (!m_amf) {
            responder.write(QByteArray("AMF gateway unavailable"), "text/plain",
                            Status::ServiceUnavailable);
        } else {
            const QByteArray answer = m_amf(request.body());
            if (answer.isEmpty()) // not an AMF packet at all: no call to answer
                responder.write(QByteArray("not an AMF request"), "text/plain", Status::BadRequest);
            else
                responder.write(answer, "application/x-amf");
        }
        return true;
    }
    if (path.startsWith(QLatin1String("/api/device_tokens/")) && method == Method::Put) {
        registerPushToken(path.mid(19), request, socket);
        return true;
    }
    if (path == QLatin1String("/version.txt") && method == Method::Get) {
        makeResponder(request, socket)
            .write(m_options.versionText.toUtf8(),
                   {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}});
        return true;
    }
    if (path.startsWith(QLatin1String("/Wap")) && method == Method::Get) {
        bool found = false;
        const QByteArray html = m_pages.render(path, &found);
        makeResponder(request, socket)
            .write(html, {{"Content-Type", "text/html; charset=utf-8"}},
                   found ? Status::Ok : Status::NotFound);
        return true;
    }
    return false;
}

void HttpFrontEnd::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    makeResponder(request, socket)
        .write(QStringLiteral("页面不存在").toUtf8(),
               {{"Content-Type", "text/plain; charset=utf-8"}}, Status::NotFound);
}

void HttpFrontEnd::upload(const QHttpServerRequest &request, QTcpSocket *socket) {
    const ApiRequest fields(
        ApiRequest::parseForm(request.url().query(QUrl::FullyEncoded).toUtf8()));
    if (!m_api.signatureValid(fields)) {
        writeJson(request, socket, ApiReply::fail(QStringLiteral("签名错误，请求被拒绝")));
        return;
    }
    try {
        const QString stored = m_context.pictures().store(request.body());
        writeJson(request, socket,
                  ApiReply::ok(m_context.publicUrl(stored), QStringLiteral("上传成功")));
    } catch (const ApiError &e) {
        writeJson(request, socket, ApiReply::fail(e.message()));
    } catch (const DatabaseError &) {
        writeJson(request, socket, ApiReply::fail(QStringLiteral("图片保存失败，请稍后再试")));
    }
}

void HttpFrontEnd::servePicture(const QString &name, const QHttpServerRequest &request,
                                QTcpSocket *socket) {
    std::optional<PictureStore::Picture> picture;
    try {
        picture = m_context.pictures().load(name);
    } catch (const DatabaseError &) {
    }
    auto responder = makeResponder(request, socket);
    if (!picture) {
        responder.write(QStringLiteral("图片不存在").toUtf8(),
                        {{"Content-Type", "text/plain; charset=utf-8"}}, Status::NotFound);
        return;
    }
    responder.write(picture->bytes, {{"Content-Type", picture->mime},
                                     {"X-Content-Type-Options", "nosniff"},
                                     {"Cache-Control", "max-age=86400"}});
}

bool HttpFrontEnd::pushAuthorised(const QHttpServerRequest &request) const {
    const QByteArray header = request.value("Authorization");
    if (!header.startsWith("Basic "))
        return false;
    const QByteArray given = QByteArray::fromBase64(header.mid(6).trimmed());
    const QByteArray expected =
        (m_options.pushKey + QLatin1Char(':') + m_options.pushSecret).toUtf8();
    return ConstantTime::equal(given, expected);
}

void HttpFrontEnd::registerPushToken(const QString &token, const QHttpServerRequest &request,
                                     QTcpSocket *socket) {
    auto responder = makeResponder(request, socket);
    if (!pushAuthorised(request)) {
        responder.write(QByteArray(R"({"ok":false,"error":"Unauthorized"})"),
                        {{"Content-Type", "application/json"},
                         {"WWW-Authenticate", "Basic realm=\"device tokens\""}},
                        Status::Unauthorized);
        return;
    }
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
    if (!valid.match(token).hasMatch()) {
        responder.write(QByteArray(R"({"ok":false,"error":"Invalid device token"})"),
                        "application/json", Status::BadRequest);
        return;
    }
    try {
        const bool known = m_context.db().hasPushToken(token);
        m_context.db().recordPushToken(token);
        responder.write(QByteArray(R"({"ok":true})"), "application/json",
                        known ? Status::Ok : Status::Created);
    } catch (const DatabaseError &) {
        responder.write(QByteArray(R"({"ok":false,"error":"Storage failure"})"), "application/json",
                        Status::InternalServerError);
    }
}
