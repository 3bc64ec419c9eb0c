/*
 * Turns a picture name into an image, trying an SVG resource first and a PNG second. create() is
 * the cached way in: it asks the current ToolkitContext for a stored image and calls render() only
 * on a miss. naturalSize() keeps its own cache of sizes, so layout can be worked out before
 * anything is drawn. Without a context both still work but repeat the work on every call.
 */
#include "Drawable.h"

#include "ToolkitContext.h"
#include "ToolkitLog.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

QString Drawable::resourcePath(const QString &name, const QString &suffix) {
    return QStringLiteral(":/drawable/") + name + suffix;
}

QImage Drawable::renderSvg(const QString &path, QSize sizeHint) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qCDebug(lcToolkit) << "picture not readable:" << path;
        return {};
    }
    const QSize size =
        sizeHint.isValid() && !sizeHint.isEmpty() ? sizeHint : renderer.defaultSize();
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The drawing fills the whole rectangle, so a hint with other proportions than the SVG's
    // distorts it.
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

QImage Drawable::create(const QString &name, QSize sizeHint) {
    ToolkitContext *ctx = ToolkitContext::current();
    if (!ctx)
        return render(name, sizeHint);
    // The size is part of the key, for example "name@128x64"; a call without a hint is stored
    // under "name@-1x-1".
    const QString key = name + QLatin1Char('@') + QString::number(sizeHint.width()) +
                        QLatin1Char('x') + QString::number(sizeHint.height());
    QHash<QString, QImage> &cache = ctx->drawableCache();
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    QImage image = render(name, sizeHint);
    // Null images are stored too, so a missing picture is looked up and logged once per size.
    cache.insert(key, image);
    return image;
}

QImage Drawable::render(const QString &name, QSize sizeHint) {
    const QString svg = resourcePath(name, QStringLiteral(".svg"));
    if (QFile::exists(svg))
        return renderSvg(svg, sizeHint);
    const QString png = resourcePath(name, QStringLiteral(".png"));
    QImage image(png);
    if (image.isNull()) {
        qCDebug(lcToolkit) << "missing picture" << name;
        return {};
    }
    // Gives PNGs the same pixel format that renderSvg() produces.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sizeHint.isValid() && !sizeHint.isEmpty() && sizeHint != image.size())
        image = image.scaled(sizeHint, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QSize Drawable::naturalSize(const QString &name) {
    ToolkitContext *ctx = ToolkitContext::current();
    if (ctx) {
        const auto found = ctx->drawableSizes().constFind(name);
        if (found != ctx->drawableSizes().cend())
            return *found;
    }
    const QString svg = resourcePath(name, QStringLiteral(".svg"));
    // QImageReader takes a PNG's size from its header, without decoding the pixels. With neither
    // file present the size is invalid, and that answer is cached as well.
    const QSize size = QFile::exists(svg)
                           ? QSvgRenderer(svg).defaultSize()
                           : QImageReader(resourcePath(name, QStringLiteral(".png"))).size();
    if (ctx)
        ctx->drawableSizes().insert(name, size);
    return size;
}

bool Drawable::exists(const QString &name) {
    return naturalSize(name).isValid();
}
