#pragma once

#include "MiUI.h"

#include <QImage>

class QGraphicsPixmapItem;

// A picture scaled once, when it is set, to fit its box by the scale type; afterwards the
// element measures exactly its picture.
class MiImage : public MiUI {
    Q_OBJECT
public:
    enum ScaleType { FitWidth = 1, Stretch = 2, FitHeight = 3, Natural = 0 };

    explicit MiImage(double w = 1, double h = 1, int scaleType = FitWidth,
                     QGraphicsItem *parent = nullptr);

    // Shows the picture scaled by the scale type and takes the new size.
    void setImage(QImage picture);
    // Renders a fixed picture straight at the scaled size (sharper than setImage).
    void setDrawable(const QString &name);
    // Shows nothing; the logical size stays.
    void setNone();

    int scaleType() const { return _scaleType; }
    void setScaleType(int type) { _scaleType = type; }
    QImage image() const;
    bool hasImage() const;

    // Scaled pixel size of a picture for a box, products truncated to whole pixels.
    static QSize scaledSize(int scaleType, QSizeF box, QSizeF picture);

private:
    class Picture;
    void show(QImage scaled);
    // Renders a fixed picture set by setDrawable when it is first needed (painted or read).
    void render() const;

    Picture *_bitmap = nullptr;
    int _scaleType = FitWidth;
    mutable QImage m_shown;
    // A fixed picture not rendered yet: most screens are built long before they show.
    mutable QString m_pending;
    QSize m_pendingSize;
};
