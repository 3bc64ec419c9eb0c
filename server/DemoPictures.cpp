#include "DemoPictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

QByteArray DemoPictures::png(int seed, int width, int height) {
    QRandomGenerator random(quint32(seed) * 2654435761u + 1);
    const auto colour = [&random]() {
        return QColor::fromHsv(random.bounded(360), 90 + random.bounded(120),
                               170 + random.bounded(80));
    };
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, colour());
    sky.setColorAt(1, colour().lighter(130));
    painter.fillRect(image.rect(), sky);
    // A sun, a few hills and balloons: enough to tell the pictures apart.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 90));
    painter.drawEllipse(QPointF(width * 0.8, height * 0.2), height * 0.1, height * 0.1);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colour().darker(120 + 20 * i));
        const double cx = width * (0.2 + 0.3 * i + random.bounded(0.1));
        painter.drawEllipse(QPointF(cx, height * 1.05), width * 0.35, height * (0.3 + 0.1 * i));
    }
    const int balloons = 3 + random.bounded(4);
    for (int i = 0; i < balloons; ++i) {
        const QPointF centre(random.bounded(width), height * (0.15 + random.bounded(0.4)));
        painter.setBrush(colour());
        painter.drawEllipse(centre, width * 0.04, width * 0.05);
        painter.setPen(QPen(QColor(80, 80, 80), 1));
        painter.drawLine(centre + QPointF(0, width * 0.05), centre + QPointF(0, width * 0.12));
        painter.setPen(Qt::NoPen);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
