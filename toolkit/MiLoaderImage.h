#pragma once

#include "MiUI.h"

#include <QPointer>

class MiImage;
class MiText;
class QNetworkReply;

// A picture fetched from an address, with a progress percentage while it downloads. Pictures
// are cached by address for the whole run (ToolkitContext::pictureCache), so one seen once is
// never fetched again; a failed download shows drawable_default and is not cached.
class MiLoaderImage : public MiUI {
    Q_OBJECT
public:
    MiLoaderImage(double w, double h, const QString &url, int scaleType = 1,
                  QGraphicsItem *parent = nullptr);
    ~MiLoaderImage() override;

    // Shows the picture of url: at once from the cache, else after downloading it. A new
    // load replaces a download still running.
    void load(const QString &url);

    bool isLoading() const { return !_loader.isNull(); }
    QString url() const { return m_url; }
    MiImage *image() const { return _img; }
    MiText *progressLabel() const { return _txt; }

    // For owners' pools of pictures; the widget never reads it.
    bool used = false;

signals:
    // A download ended: ok is false when the fallback picture is shown.
    void finished(bool ok);

private:
    void showPicture(QImage picture);
    void showFallback(bool centreVertically);
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void stopDownload();

    MiImage *_img = nullptr;
    MiText *_txt = nullptr;
    QPointer<QNetworkReply> _loader;
    QString m_url;
};
