#include "CoverImageUI.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiLoaderImage.h"

CoverImageUI::CoverImageUI(double w, double h, QGraphicsItem *parent)
    : MiUI(w, h, 0xDDDDDD, -1, 1, 0, 1, parent) {
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    m_loader = addChild(new MiLoaderImage(w, h, QString(), MiImage::FitHeight));
    connect(m_loader, &MiLoaderImage::finished, this, [this](bool ok) {
        if (ok)
            fit();
    });
}

QString CoverImageUI::url() const {
    return m_loader->url();
}

void CoverImageUI::load(const QString &url) {
    m_loader->image()->setSize(width(), height());
    m_loader->image()->setScaleType(MiImage::FitHeight);
    m_loader->load(url);
    if (!m_loader->isLoading()) // a cached picture shows at once
        fit();
}

void CoverImageUI::fit() {
    MiImage *image = m_loader->image();
    if (!image->hasImage() || image->width() >= width() - 0.5 || url().isEmpty())
        return;
    // Narrower than the box at its height: fill the width instead, shown again from the cache.
    image->setSize(width(), height());
    image->setScaleType(MiImage::FitWidth);
    m_loader->load(url());
}
