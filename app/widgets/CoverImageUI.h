#pragma once

#include "toolkit/MiUI.h"

class MiLoaderImage;

// A downloaded picture that fills its box: scaled so that it covers the whole box, centred,
// and cut to it (album covers, thumbnails). A picture that cannot be loaded shows the
// default picture.
class CoverImageUI : public MiUI {
    Q_OBJECT
public:
    CoverImageUI(double w, double h, QGraphicsItem *parent = nullptr);

    void load(const QString &url);
    QString url() const;
    MiLoaderImage *loader() const { return m_loader; }

private:
    void fit();

    MiLoaderImage *m_loader = nullptr;
};
