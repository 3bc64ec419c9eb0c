/*
 * Shows one picture in a child item and takes on that picture's scaled size. setImage() scales the
 * given pixels at once, while setDrawable() only records the name and target size; render()
 * produces the pixels on the first paint or when image() asks for them. While m_pending is set,
 * the child item reports the recorded size as its geometry. Because m_pending changes that
 * geometry, geometryChanging() has to come before m_pending is set or cleared.
 */
#include "MiImage.h"

#include "Drawable.h"
#include "ToolkitLog.h"

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <utility>

// The picture item: while its fixed picture waits to be rendered it already takes the
// picture's place (for drawing and for taps), and renders it on its first paint.
class MiImage::Picture : public QGraphicsPixmapItem {
public:
    explicit Picture(MiImage *owner) : QGraphicsPixmapItem(owner), m_owner(owner) {}
    QRectF boundingRect() const override {
        return pending() ? QRectF(QPointF(0, 0), QSizeF(m_owner->m_pendingSize))
                         : QGraphicsPixmapItem::boundingRect();
    }
    QPainterPath shape() const override {
        if (!pending())
            return QGraphicsPixmapItem::shape();
        QPainterPath path;
        path.addRect(boundingRect());
        return path;
    }
    bool contains(const QPointF &point) const override {
        return pending() ? boundingRect().contains(point) : QGraphicsPixmapItem::contains(point);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override {
        // A picture that is never painted or read therefore never costs a rendering.
        m_owner->render();
        QGraphicsPixmapItem::paint(painter, option, widget);
    }

    void geometryChanging() { prepareGeometryChange(); }

private:
    bool pending() const { return !m_owner->m_pending.isEmpty(); }
    MiImage *m_owner;
};

MiImage::MiImage(double w, double h, int scaleType, QGraphicsItem *parent)
    : MiUI(w, h, -1, -1, 1, 0, 1, parent), _scaleType(scaleType) {
    _bitmap = new Picture(this);
    markPart(_bitmap);
    // A picture takes taps over its whole rectangle, transparent pixels included.
    _bitmap->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    _bitmap->setTransformationMode(Qt::SmoothTransformation);
}

// Works out the target in whole pixels from the box and the picture. A 64 x 64 picture fitted to a
// height of 57.6 has the factor 0.9 and becomes 57 x 57. An empty picture gives an invalid size,
// which also avoids dividing by zero.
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
    // Natural and unknown codes keep the factor 1 and ignore the box.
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
    // A very flat picture can shrink to nothing: 1024 x 1 fitted to a width of 320 has a height of
    // 0.3125, cut to 0. The image is then null and show() displays nothing.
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
    if (target.isEmpty()) {
        show(QImage());
        return;
    }
    // Takes its size now; the pixels come when it is first painted.
    m_shown = QImage();
    // The scene must learn of the change while boundingRect() still gives the old rectangle.
    _bitmap->geometryChanging();
    m_pending = name;
    m_pendingSize = target;
    // Drops the previous picture's pixels, which would otherwise stay in the item until the new
    // ones are rendered.
    _bitmap->setPixmap(QPixmap());
    _bitmap->setPos(0, 0);
    setSize(target.width(), target.height());
    _bitmap->update();
}

void MiImage::render() const {
    if (m_pending.isEmpty())
        return;
    // Emptied first, so a further call returns at once and the item goes back to its pixmap's own
    // geometry. The picture comes out at m_pendingSize, so the rectangle stays the same unless
    // rendering fails.
    const QString name = std::exchange(m_pending, QString());
    m_shown = Drawable::create(name, m_pendingSize);
    _bitmap->setPixmap(m_shown.isNull() ? QPixmap() : QPixmap::fromImage(m_shown));
}

QImage MiImage::image() const {
    render();
    return m_shown;
}

bool MiImage::hasImage() const {
    // True for a waiting picture as well, so asking does not force it to be rendered.
    return !m_pending.isEmpty() || !m_shown.isNull();
}

void MiImage::show(QImage scaled) {
    if (!m_pending.isEmpty())
        _bitmap->geometryChanging();
    m_pending.clear();
    m_shown = std::move(scaled);
    _bitmap->setPixmap(m_shown.isNull() ? QPixmap() : QPixmap::fromImage(m_shown));
    _bitmap->setPos(0, 0);
    // A null picture leaves the element's size alone, so the next fit still has a box to work
    // with.
    if (!m_shown.isNull())
        setSize(m_shown.width(), m_shown.height());
}

void MiImage::setNone() {
    if (!m_pending.isEmpty())
        _bitmap->geometryChanging();
    m_pending.clear();
    m_shown = QImage();
    _bitmap->setPixmap(QPixmap());
}
