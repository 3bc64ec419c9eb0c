/*
 * Paints small cartoon scenes with QPainter and returns them as PNG bytes. png() seeds one random
 * generator, settles the scene and passes a Canvas, which bundles painter, generator and image
 * size, to the function for that scene. A scene is painted from back to front: sky() covers the
 * background first, then props and children go on top, since later shapes hide earlier ones. Most
 * positions and sizes are fractions of the width and height, so a scene scales with the image.
 * Colours and offsets come from the shared generator, so adding or moving a random draw changes
 * what comes after it for the same seed.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace {

// Holds references, so the painter and generator must outlive it. The helpers leave their pen and
// brush set on the painter, so drawing code that follows one has to choose its own.
struct Canvas {
    QPainter &p;
    QRandomGenerator &random;
    qreal w;
    qreal h;

    // Saturation stays within 150 to 239 and value within 200 to 254, so the colour is strong and
    // light whatever the hue.
    QColor bright() {
        return QColor::fromHsv(random.bounded(360), 150 + random.bounded(90),
                               200 + random.bounded(55));
    }
    // Turns the outline off as well as setting the brush; lines drawn afterwards need a new
    // setPen().
    void fill(const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    }
    // The two rectangles meet at groundY and together cover the whole image. That matters because
    // a new QImage holds undefined pixels until they are painted.
    void sky(const QColor &top, const QColor &bottom, qreal groundY, const QColor &ground) {
        QLinearGradient g(0, 0, 0, groundY);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(QRectF(0, 0, w, groundY), g);
        p.fillRect(QRectF(0, groundY, w, h - groundY), ground);
    }
    // A child standing on y at x, s tall, in a shirt of the colour; arms up when cheering.
    void child(qreal x, qreal y, qreal s, const QColor &shirt, bool armsUp, bool running = false) {
        // Heights are measured upwards from the feet at y. With s = 100 and y = 300 the neck is at
        // 238 and the head, of radius 20, is centred at 222, so its top is at 202.
        const qreal head = s * 0.2;
        const QPointF neck(x, y - s * 0.62);
        p.setPen(QPen(QColor(0x5A, 0x40, 0x30), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        const qreal stride = running ? s * 0.22 : s * 0.08;
        p.drawLine(QPointF(x - s * 0.05, y - s * 0.3), QPointF(x - stride, y));
        p.drawLine(QPointF(x + s * 0.05, y - s * 0.3), QPointF(x + stride, y));
        p.setPen(QPen(QColor(0xF2, 0xC8, 0xA0), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        // An offset from the feet: raised hands end near the top of the head, lowered ones near
        // the hips. A running child has the right hand at 0.75 s whatever armsUp says.
        const qreal armY = armsUp ? -s * 0.95 : -s * 0.35;
        p.drawLine(neck + QPointF(-s * 0.08, s * 0.05), QPointF(x - s * 0.28, y + armY));
        p.drawLine(neck + QPointF(s * 0.08, s * 0.05),
                   QPointF(x + s * 0.28, y + (running ? -s * 0.75 : armY)));
        // Painted after the limbs to hide their inner ends: the shirt spans 0.64 s to 0.28 s above
        // the feet, while the arms start at 0.57 s and the legs at 0.3 s.
        fill(shirt);
        p.drawRoundedRect(QRectF(x - s * 0.14, y - s * 0.64, s * 0.28, s * 0.36), s * 0.06,
                          s * 0.06);
        fill(QColor(0xF6, 0xD2, 0xB0));
        p.drawEllipse(QPointF(x, neck.y() - head * 0.8), head, head);
        fill(QColor(0x3A, 0x2A, 0x20));
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its flat
        // edge lies 1.05 head radii above the neck, clear of the eyes at 0.8.
        p.drawChord(QRectF(x - head, neck.y() - head * 1.85, head * 2, head * 1.6), 0, 180 * 16);
        fill(QColor(0x30, 0x30, 0x30));
        p.drawEllipse(QPointF(x - head * 0.35, neck.y() - head * 0.8), head * 0.1, head * 0.1);
        p.drawEllipse(QPointF(x + head * 0.35, neck.y() - head * 0.8), head * 0.1, head * 0.1);
    }
    // Gives each child an equal slot and shifts it by up to 3% of the width either way. Four
    // children on a width of 480 are centred near 60, 180, 300 and 420, give or take 14.
    void children(int n, qreal y, qreal s, bool armsUp, bool running = false) {
        for (int i = 0; i < n; ++i) {
            const qreal x = w * (i + 0.5) / n + random.bounded(w * 0.06) - w * 0.03;
            // With armsUp set, each child has an even chance of raised arms. Without it the &&
            // skips that random draw, so the flag also affects the numbers later shapes get.
            child(x, y + random.bounded(s * 0.1), s * (0.9 + random.bounded(0.2)), bright(),
                  armsUp && random.bounded(2) == 0, running);
        }
    }
    void sun(qreal x, qreal y, qreal r) {
        fill(QColor(255, 214, 90));
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // y is the foot of the trunk and the crown's top is s above it. The crown is painted second to
    // cover the top of the trunk.
    void tree(qreal x, qreal y, qreal s, const QColor &leaves) {
        fill(QColor(0x8B, 0x5A, 0x2B));
        p.drawRect(QRectF(x - s * 0.06, y - s * 0.5, s * 0.12, s * 0.5));
        fill(leaves);
        p.drawEllipse(QPointF(x, y - s * 0.7), s * 0.32, s * 0.3);
        p.drawEllipse(QPointF(x - s * 0.2, y - s * 0.55), s * 0.22, s * 0.2);
        p.drawEllipse(QPointF(x + s * 0.2, y - s * 0.55), s * 0.22, s * 0.2);
    }
    // The string begins at the balloon's lower edge, 1.2 r below the centre; fill() then drops the
    // string's pen so the balloon has no outline.
    void balloon(qreal x, qreal y, qreal r) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawLine(QPointF(x, y + r * 1.2), QPointF(x + r * 0.3, y + r * 3.2));
        fill(bright());
        p.drawEllipse(QPointF(x, y), r, r * 1.2);
    }
};

void outing(Canvas &c) {
    c.sky(c.bright().lighter(120), QColor(0xDD, 0xF3, 0xFF), c.h * 0.62, QColor(0x7C, 0xC5, 0x5A));
    c.sun(c.w * 0.82, c.h * 0.18, c.h * 0.09);
    // The trees start at 0.1, 0.45 and 0.8 of the width and move right by less than 0.08, so their
    // order is fixed. They stand slightly below the horizon.
    for (int i = 0; i < 3; ++i)
        c.tree(c.w * (0.1 + 0.35 * i + c.random.bounded(0.08)), c.h * 0.64, c.h * 0.45,
               QColor::fromHsv(90 + c.random.bounded(40), 160, 150));
    c.children(4, c.h * 0.92, c.h * 0.45, true);
}

void sportsDay(Canvas &c) {
    c.sky(QColor(0x8F, 0xD3, 0xFF), QColor(0xE6, 0xF6, 0xFF), c.h * 0.4, QColor(0x6C, 0xB8, 0x4E));
    c.fill(QColor(0xD0, 0x5A, 0x3C));
    c.p.drawRect(QRectF(0, c.h * 0.55, c.w, c.h * 0.32));
    c.p.setPen(QPen(Qt::white, c.h * 0.008));
    // Four lines bound three lanes: 0.55 + 3 * 0.107 = 0.871, the lower edge of the track.
    for (int lane = 0; lane <= 3; ++lane)
        c.p.drawLine(QPointF(0, c.h * (0.55 + 0.107 * lane)),
                     QPointF(c.w, c.h * (0.55 + 0.107 * lane)));
    c.p.setPen(QPen(Qt::white, c.h * 0.02));
    c.p.drawLine(QPointF(c.w * 0.8, c.h * 0.55), QPointF(c.w * 0.8, c.h * 0.87));
    // Bunting over the track.
    for (int i = 0; i < 10; ++i) {
        c.fill(c.bright());
        // Ten triangles, each a tenth of the width, join into one row from edge to edge.
        const qreal x = c.w * i / 10;
        c.p.drawPolygon(QPolygonF({QPointF(x, c.h * 0.08), QPointF(x + c.w * 0.1, c.h * 0.08),
                                   QPointF(x + c.w * 0.05, c.h * 0.16)}));
    }
    // The feet are at 0.66, 0.767 and 0.874 of the height, close to the lower line of each lane.
    // Going from the far lane to the near one lets nearer runners cover those behind.
    for (int i = 0; i < 3; ++i)
        c.child(c.w * (0.2 + 0.22 * i + c.random.bounded(0.05)), c.h * (0.66 + 0.107 * i),
                c.h * 0.36, c.bright(), false, true);
}

void crafts(Canvas &c) {
    c.sky(QColor(0xFF, 0xF4, 0xE0), QColor(0xFF, 0xE8, 0xC8), c.h * 0.55, QColor(0xC8, 0x8A, 0x50));
    c.fill(QColor(0xA8, 0x6E, 0x3C));
    c.p.drawRect(QRectF(0, c.h * 0.55, c.w, c.h * 0.05));
    // Paper animals and leaves on the table.
    for (int i = 0; i < 4; ++i) {
        const qreal x = c.w * (0.14 + 0.24 * i);
        const qreal y = c.h * 0.8;
        const qreal s = c.h * 0.14;
        c.fill(c.bright());
        if (i % 2 == 0) { // a fox: a triangle face with ears
            c.p.drawPolygon(QPolygonF({QPointF(x - s, y - s * 0.6), QPointF(x + s, y - s * 0.6),
                                       QPointF(x, y + s * 0.7)}));
            // The ears reuse the brush of the face, so a fox has one colour.
            c.p.drawPolygon(
                QPolygonF({QPointF(x - s, y - s * 0.6), QPointF(x - s * 0.5, y - s * 0.6),
                           QPointF(x - s * 0.8, y - s * 1.3)}));
            c.p.drawPolygon(
                QPolygonF({QPointF(x + s, y - s * 0.6), QPointF(x + s * 0.5, y - s * 0.6),
                           QPointF(x + s * 0.8, y - s * 1.3)}));
        } else { // a leaf
            // A quadratic curve reaches half as far as its control point, so the leaf bulges 0.6 s
            // above and below its middle line.
            QPainterPath leaf;
            leaf.moveTo(x - s, y);
            leaf.quadTo(x, y - s * 1.2, x + s, y);
            leaf.quadTo(x, y + s * 1.2, x - s, y);
            // Replaces the colour chosen above with a hue from 20 to 109, orange to green.
            c.fill(QColor::fromHsv(20 + c.random.bounded(90), 200, 220));
            c.p.drawPath(leaf);
        }
    }
    // The feet reach down to about 0.60 of the height and the fox ears begin near 0.62, so the
    // children can be painted last without covering the paper figures.
    c.children(3, c.h * 0.56, c.h * 0.42, true);
}

void painting(Canvas &c) {
    c.sky(QColor(0xFF, 0xD9, 0x9B), QColor(0xFF, 0xF1, 0xD8), c.h * 0.6, QColor(0xC9, 0xA2, 0x4B));
    // Hues of 15 to 54 give orange to yellow leaves.
    for (int i = 0; i < 4; ++i)
        c.tree(c.w * (0.08 + 0.28 * i), c.h * 0.62, c.h * 0.5,
               QColor::fromHsv(15 + c.random.bounded(40), 200, 230));
    // An easel with the picture being painted.
    c.p.setPen(QPen(QColor(0x7A, 0x4E, 0x26), c.h * 0.02));
    // Both legs meet at 0.7 of the width and 0.45 of the height. The white sheet is painted
    // afterwards and hides their upper part except the tip.
    c.p.drawLine(QPointF(c.w * 0.62, c.h * 0.95), QPointF(c.w * 0.7, c.h * 0.45));
    c.p.drawLine(QPointF(c.w * 0.78, c.h * 0.95), QPointF(c.w * 0.7, c.h * 0.45));
    c.fill(Qt::white);
    c.p.drawRect(QRectF(c.w * 0.6, c.h * 0.48, c.w * 0.2, c.h * 0.24));
    c.fill(QColor(0xF0, 0x8A, 0x24));
    c.p.drawEllipse(QPointF(c.w * 0.7, c.h * 0.58), c.w * 0.05, c.h * 0.06);
    c.child(c.w * 0.45, c.h * 0.95, c.h * 0.42, c.bright(), false);
    c.child(c.w * 0.9, c.h * 0.95, c.h * 0.4, c.bright(), true);
}

void birthday(Canvas &c) {
    c.sky(QColor(0xFF, 0xE0, 0xEC), QColor(0xFF, 0xF4, 0xF8), c.h * 0.7, QColor(0xE8, 0xC7, 0xA0));
    for (int i = 0; i < 6; ++i)
        c.balloon(c.w * (0.08 + 0.17 * i), c.h * (0.12 + c.random.bounded(0.12)), c.h * 0.05);
    // The cake with its candles.
    const qreal cx = c.w * 0.5, top = c.h * 0.5, cw = c.w * 0.3;
    c.fill(QColor(0xF7, 0xA8, 0xC0));
    c.p.drawRoundedRect(QRectF(cx - cw / 2, top, cw, c.h * 0.2), 6, 6);
    c.fill(Qt::white);
    // The icing starts slightly above the cake and overlaps it, hiding its upper edge.
    c.p.drawRoundedRect(QRectF(cx - cw / 2, top - c.h * 0.02, cw, c.h * 0.06), 6, 6);
    // The candles sit at -0.4, -0.2, 0, 0.2 and 0.4 cake widths from the middle and end where the
    // icing begins. Their width and the flame size are in pixels and do not scale with the image.
    for (int i = 0; i < 5; ++i) {
        const qreal x = cx - cw * 0.4 + cw * 0.2 * i;
        c.fill(c.bright());
        c.p.drawRect(QRectF(x - 3, top - c.h * 0.1, 6, c.h * 0.08));
        c.fill(QColor(0xFF, 0xB3, 0x1A));
        c.p.drawEllipse(QPointF(x, top - c.h * 0.12), 4, 7);
    }
    c.child(c.w * 0.15, c.h * 0.95, c.h * 0.45, c.bright(), true);
    c.child(c.w * 0.85, c.h * 0.95, c.h * 0.45, c.bright(), true);
}

void classroom(Canvas &c) {
    c.sky(QColor(0xFD, 0xF6, 0xE3), QColor(0xF5, 0xEB, 0xD0), c.h * 0.7, QColor(0xB9, 0x8B, 0x5E));
    c.fill(QColor(0x2E, 0x5E, 0x45));
    c.p.drawRect(QRectF(c.w * 0.15, c.h * 0.1, c.w * 0.7, c.h * 0.32));
    c.p.setPen(QPen(QColor(255, 255, 255, 200), c.h * 0.012, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) { // chalk: a house, a sun and a few strokes
        const qreal x = c.w * (0.25 + 0.2 * i);
        c.p.drawLine(QPointF(x, c.h * 0.3), QPointF(x + c.w * 0.06, c.h * 0.2));
        c.p.drawLine(QPointF(x + c.w * 0.06, c.h * 0.2), QPointF(x + c.w * 0.12, c.h * 0.3));
    }
    // The brush is still the green of the board, so only the chalk outline shows.
    c.p.drawEllipse(QPointF(c.w * 0.75, c.h * 0.2), c.h * 0.04, c.h * 0.04);
    c.children(5, c.h * 0.88, c.h * 0.38, true);
    // The desks come after the children so that they hide part of their legs: the tops span 0.78
    // to 0.83 of the height, the feet are at 0.88 or lower.
    c.fill(QColor(0xD9, 0xA4, 0x65));
    for (int i = 0; i < 3; ++i)
        c.p.drawRect(QRectF(c.w * (0.05 + 0.33 * i), c.h * 0.78, c.w * 0.24, c.h * 0.05));
}

} // namespace

QByteArray DemoPictures::png(int seed, int width, int height, Scene scene) {
    // The unsigned product wraps at 32 bits, which is well defined, so any seed, negative ones
    // included, gives a starting value.
    QRandomGenerator random(quint32(seed) * 2654435761u + 1);
    // Only Any is replaced; a scene named by the caller stays. Seed 8 gives 8 % 6 = 2, Crafts. The
    // cast to unsigned keeps the remainder from being negative. SceneCount has to match the
    // enumerators.
    if (scene == Any)
        scene = Scene(unsigned(seed) % SceneCount);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas{painter, random, qreal(width), qreal(height)};
    switch (scene) {
    case SportsDay:
        sportsDay(canvas);
        break;
    case Crafts:
        crafts(canvas);
        break;
    case Painting:
        painting(canvas);
        break;
    case Birthday:
        birthday(canvas);
        break;
    case Classroom:
        classroom(canvas);
        break;
    default:
        outing(canvas);
        break;
    }
    // Painting is finished before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
