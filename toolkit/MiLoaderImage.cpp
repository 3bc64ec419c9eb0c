/*
 * Shows a picture from the shared cache or downloads it, with a percentage label over it
 * meanwhile. load() first drops any running download, then takes one of three paths: fallback for
 * an empty address, cached picture, or a network request ending in onFinished. _loader is set only
 * while a request runs, and m_url is the key its result is cached under. The finished signal is
 * emitted for downloads only, not for cache hits or empty addresses.
 */
#include "MiLoaderImage.h"

#include "MiImage.h"
#include "MiText.h"
#include "ToolkitContext.h"
#include "ToolkitLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

MiLoaderImage::MiLoaderImage(double w, double h, const QString &url, int scaleType,
                             QGraphicsItem *parent)
    : MiUI(w, h, -1, -1, 1, 0, 1, parent) {
    _img = addImage(w, h, scaleType);
    markPart(_img);
    _img->setHorizontalCenter();
    _txt = addText(QStringLiteral("0%"), 0.05, Palette::TextLight);
    markPart(_txt);
    _txt->setHorizontalCenter();
    _txt->setVerticalCenter();
    _txt->setVisible(false);
    load(url);
}

MiLoaderImage::~MiLoaderImage() {
    stopDownload();
}

void MiLoaderImage::load(const QString &url) {
    stopDownload();
    m_url = url;
    if (url.isEmpty()) {
        _txt->setVisible(false); // a download it replaced may have shown its progress
        showFallback(true);
        return;
    }
    QHash<QString, QImage> &cache = ToolkitContext::require().pictureCache();
    if (auto it = cache.constFind(url); it != cache.constEnd()) {
        _txt->setVisible(false);
        showPicture(*it);
        return;
    }
    QNetworkRequest request{QUrl(url)};
    _loader = ToolkitContext::require().network()->get(request);
    connect(_loader, &QNetworkReply::downloadProgress, this, &MiLoaderImage::onProgress);
    connect(_loader, &QNetworkReply::finished, this, &MiLoaderImage::onFinished);
    _txt->setText(QStringLiteral("0%"));
    _txt->setHorizontalCenter();
    _txt->setVerticalCenter();
    _txt->setVisible(true);
}

// The order matters: abort() makes the reply emit finished, so this object is disconnected first,
// or onFinished would run for a download that was replaced.
void MiLoaderImage::stopDownload() {
    if (!_loader)
        return;
    QNetworkReply *reply = _loader;
    _loader.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void MiLoaderImage::onProgress(qint64 received, qint64 total) {
    // The total is -1 when the server gives no size; the label then stays as it is. Otherwise 512
    // of 2048 bytes show as 25%.
    if (total <= 0)
        return;
    _txt->setText(QString::number(received * 100 / total) + QLatin1Char('%'));
    _txt->setHorizontalCenter();
    _txt->setVerticalCenter();
}

void MiLoaderImage::onFinished() {
    // Only the current reply counts, and sender() is set only when a signal made the call.
    QNetworkReply *reply = _loader;
    if (!reply || sender() != reply)
        return;
    _loader.clear();
    reply->disconnect(this);
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    _txt->setVisible(false);

    QImage picture;
    if (reply->error() == QNetworkReply::NoError)
        picture = QImage::fromData(reply->readAll());
    // A network error and data that does not decode as a picture both end here.
    if (picture.isNull()) {
        qCDebug(lcToolkit) << "picture download failed:" << reply->url().toString()
                           << reply->errorString();
        showFallback(false);
        emit finished(false);
        return;
    }
    ToolkitContext::require().pictureCache().insert(m_url, picture);
    showPicture(picture);
    emit finished(true);
}

// The element takes the size of its picture, so it is centred again after each change.
void MiLoaderImage::showPicture(QImage picture) {
    _img->setImage(std::move(picture));
    _img->setHorizontalCenter();
    _img->setVerticalCenter();
}

void MiLoaderImage::showFallback(bool centreVertically) {
    _img->setDrawable(QStringLiteral("drawable_default"));
    _img->setHorizontalCenter();
    if (centreVertically)
        _img->setVerticalCenter();
}
