#include "MiImage.h"

#include "Drawable.h"
#include "ToolkitLog.h"

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPixmap>
#include <cmath>

MiImage::MiImage(double w, double h, int scaleType, QGraphicsItem *parent)
    : MiUI(w, h, -1, -1, 1, 0, 1, parent), _scaleType(scaleType) {
    _bitmap = new QGraphicsPixmapItem(this);
    markPart(_bitmap);
    // A picture takes taps over its whole rectangle, transparent pixels included.
    _bitmap->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    _bitmap->setTransformationMode(Qt::SmoothTransformation);
}

QSize MiImage::scaledSize(int scaleType, QSizeF box, QSizeF picture) {
    if (picture.isEmpty())
        return {};
    qreal fx = 1, fy = 1;
    switch (scaleType) {
    case FitWidth:
        fx = fy = box.width() / picture.width();
        break;
    case Stretch:
        fx = box.width() / picture.width();
        fy = box.height() / picture.height();
        break;
    case FitHeight:
        fx = fy = box.height() / picture.height();
        break;
    default:
        break;
    }
    // Truncated; the tiny bias keeps 320.0 from becoming 319 through rounding error.
    auto whole = [](qreal v) { return int(std::floor(v + 1e-6)); };
    return {whole(picture.width() * fx), whole(picture.height() * fy)};
}

void MiImage::setImage(QImage picture) {
    if (picture.isNull()) {
        setNone();
        return;
    }
    const QSize target = scaledSize(_scaleType, {width(), height()}, picture.size());
    QImage scaled(target.expandedTo({0, 0}), QImage::Format_ARGB32_Premultiplied);
    if (!target.isEmpty()) {
        scaled.fill(Qt::transparent);
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), picture);
    }
    show(std::move(scaled));
}

void MiImage::setDrawable(const QString &name) {
    const QSize natural = Drawable::naturalSize(name);
    if (!natural.isValid()) {
        qCDebug(lcToolkit) << "missing picture" << name;
        setNone();
        return;
    }
    const QSize target = scaledSize(_scaleType, {width(), height()}, natural);
    show(target.isEmpty() ? QImage() : Drawable::create(name, target));
}

void MiImage::show(QImage scaled) {
    m_shown = std::move(scaled);
    _bitmap->setPixmap(m_shown.isNull() ? QPixmap() : QPixmap::fromImage(m_shown));
    _bitmap->setPos(0, 0);
    if (!m_shown.isNull())
        setSize(m_shown.width(), m_shown.height());
}

void MiImage::setNone() {
    m_shown = QImage();
    _bitmap->setPixmap(QPixmap());
}
