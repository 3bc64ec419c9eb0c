/*
 * Shows an emoticon GIF by copying the movie's current frame into a pixmap item. While the movie
 * exists, each frame change refreshes the pixmap; stopAt deletes the movie and leaves the last
 * copied frame, after which play and pause do nothing.
 */
#include "FaceUI.h"

#include <QGraphicsPixmapItem>
#include <QMovie>

FaceUI::FaceUI(int id, QGraphicsItem *parent) : MiUI(0, 0, -1, -1, 1, 0, 1, parent), m_id(id) {
    // The number is padded to three digits: 7 loads F007.gif.
    m_movie = std::make_unique<QMovie>(
        QStringLiteral(":/emoticons/F%1.gif").arg(id, 3, 10, QLatin1Char('0')));
    m_movie->setCacheMode(QMovie::CacheAll);
    m_bitmap = new QGraphicsPixmapItem(this);
    markPart(m_bitmap);
    m_bitmap->setTransformationMode(Qt::SmoothTransformation);
    // A first frame has to be decoded before the natural size can be read from it.
    m_movie->jumpToFrame(0);
    showFrame();
    const QSize natural = m_movie->currentImage().size();
    setSize(natural.width(), natural.height());
    connect(m_movie.get(), &QMovie::frameChanged, this, [this] { showFrame(); });
}

FaceUI::~FaceUI() = default;

void FaceUI::play() {
    if (m_movie)
        m_movie->start();
}

void FaceUI::pause() {
    if (m_movie)
        m_movie->setPaused(true);
}

bool FaceUI::playing() const {
    return m_movie && m_movie->state() == QMovie::Running;
}

void FaceUI::stopAt(int frame) {
    if (!m_movie)
        return;
    m_movie->stop();
    // These GIFs cannot be sought; only played forward from the start.
    m_movie->jumpToFrame(0);
    // Ends early when the movie has no further frame, so a number that is too high shows the last
    // one reached.
    for (int i = 0; i < frame && m_movie->jumpToNextFrame(); ++i) {
    }
    // The frame has to be copied before the movie is deleted.
    showFrame();
    m_movie->disconnect(this);
    m_movie.reset();
}

void FaceUI::scaleBy(qreal factor) {
    if (factor <= 0)
        return;
    // An item's scale is absolute, so the factors are multiplied up: 2 and then 0.5 gives 1, the
    // natural size.
    m_factor *= factor;
    m_bitmap->setScale(m_factor);
    setSize(width() * factor, height() * factor);
}

QImage FaceUI::currentImage() const {
    return m_bitmap->pixmap().toImage();
}

void FaceUI::showFrame() {
    if (m_movie)
        m_bitmap->setPixmap(m_movie->currentPixmap());
}
