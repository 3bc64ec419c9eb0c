/*
 * Sends a picture as the raw body of a POST and turns the reply into a single report of success or
 * failure. The signature goes into the query because the body holds nothing but the picture.
 * doPost() returns at once; the reply's signals then drive the progress function and onFinished(),
 * whose paths all end in finish(). The session token is read while the address is built.
 */
#include "ImageRequest.h"

#include "HttpRequest.h"

#include "shell/AppConfig.h"
#include "shell/CommonFunc.h"
#include "shell/Debug.h"
#include "shell/Session.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

ImageRequest::ImageRequest(Callback callback, QObject *parent)
    : QObject(parent ? parent : &HttpRequest::network()), m_callback(std::move(callback)) {}

ImageRequest::~ImageRequest() {
    // The reply is a child, deleted only after this object's members are gone. Disconnecting it
    // here keeps a late signal from reaching them.
    if (m_reply)
        m_reply->disconnect(this);
}

ImageRequest *ImageRequest::post(const QString &action, const QByteArray &bytes, Callback callback,
                                 const QVariantMap &fields) {
    auto *request = new ImageRequest(std::move(callback));
    request->doPost(AppConfig::current().apiUrl + action, bytes, fields);
    return request;
}

QString ImageRequest::signedUrl(const QString &url, const QVariantMap &fields, qint64 time) {
    // The signature fields are inserted after the caller's, so they replace any of the same name.
    // The map iterates in key order: type = "a b" at time 1700000000 without a session gives
    // ?s_sign=...&s_time=1700000000&type=a%20b.
    QVariantMap all = fields;
    all.insert(QStringLiteral("s_time"), time);
    all.insert(QStringLiteral("s_sign"), HttpRequest::signature(time, AppConfig::current().apiKey));
    if (const QString &token = Session::current().token(); !token.isEmpty())
        all.insert(QStringLiteral("s_token"), token);
    else
        all.remove(QStringLiteral("s_token"));
    QStringList pairs;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Callers' values are encoded so that none can add or change a field.
        pairs.append(QString::fromUtf8(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') +
                     QString::fromUtf8(QUrl::toPercentEncoding(it.value().toString())));
    }
    return url + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

int ImageRequest::percent(qint64 sent, qint64 total) {
    return total > 0 ? int(sent * 100 / total) : 0;
}

void ImageRequest::doPost(const QString &url, const QByteArray &bytes, const QVariantMap &fields) {
    Debug::out(QStringLiteral("image upload: %1 bytes").arg(bytes.size()));
    QNetworkRequest request(QUrl(signedUrl(url, fields, CommonFunc::nowToUnix())));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/octet-stream"));
    // Stalled uploads must release the form that waits for them.
    request.setTransferTimeout(HttpRequest::timeout());
    m_reply = HttpRequest::network().post(request, bytes);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::finished, this, &ImageRequest::onFinished);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // m_lastPercent starts at -1, so a first report of 0 gets through; after 100, the closing
        // (0, 0) yields 0 and is dropped.
        const int p = percent(sent, total);
        // The network layer closes an upload with a (0, 0) report; progress never goes back.
        if (p < m_lastPercent)
            return;
        m_lastPercent = p;
        Debug::out(QStringLiteral("image uploading:"), p);
        if (uploadFunc)
            uploadFunc(p);
    });
}

void ImageRequest::finish(bool success, const QJsonObject &answer) {
    // Deletion waits for the event loop, so the callback and handled() still run on a live object.
    deleteLater();
    if (m_callback)
        m_callback(success, answer);
    emit handled();
}

void ImageRequest::onFinished() {
    // A time-out arrives here too, because it aborts the reply, which then finishes with an error.
    if (m_reply->error() != QNetworkReply::NoError) {
        Debug::out(QStringLiteral("image upload failed"), m_reply->errorString());
        finish(false, {});
        return;
    }
    QJsonParseError error{};
    const QByteArray body = m_reply->readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Debug::out(QStringLiteral("image upload answer is not a JSON object"));
        finish(false, {});
        return;
    }
    Debug::out(HttpRequest::answerLine(QStringLiteral("uploadImage"), doc.object(), body.size()));
    finish(true, doc.object());
}
