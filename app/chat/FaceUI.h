#pragma once

#include "toolkit/MiUI.h"

#include <memory>

class QGraphicsPixmapItem;
class QMovie;

// One emoticon picture: animated, or stopped at one frame. Made by FaceManager::getCla.
class FaceUI : public MiUI {
    Q_OBJECT
public:
    explicit FaceUI(int id, QGraphicsItem *parent = nullptr);
    ~FaceUI() override;

    int id() const { return m_id; }
    // Plays the animation over and over.
    void play();
    // Holds the animation where it is (off the display it would only cost time).
    void pause();
    // Shows frame n (from 0) and drops the animation.
    void stopAt(int frame);
    bool playing() const;
    // Scales the picture and the logical size evenly by factor.
    void scaleBy(qreal factor);
    QImage currentImage() const;

private:
    void showFrame();

    int m_id;
    std::unique_ptr<QMovie> m_movie;
    QGraphicsPixmapItem *m_bitmap = nullptr;
    qreal m_factor = 1;
};
