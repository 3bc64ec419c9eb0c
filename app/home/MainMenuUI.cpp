#include "MainMenuUI.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/ToolkitContext.h"

MainMenuUI::MainMenuUI(const QString &picture, const QString &caption, QGraphicsItem *parent)
    : MiUI(0.25, 0.2, Palette::HotZone, -1, 1, 0, 0, parent) {
    _img = addImage(0.16, 0.16, MiImage::FitWidth);
    _caption = addText(QString(), 0.04, Palette::TextMid);
    _caption->setAutoSize(false);
    change(picture, caption);
    _img->setHorizontalCenter();
    _caption->setX(0);
    _caption->setY(_img->height() + Mi::calH(0.015));
    setSize(Mi::calW(0.25), _caption->y() + _caption->height());
    update();
}

void MainMenuUI::change(const QString &picture, const QString &caption) {
    m_picture = picture;
    _img->setDrawable(picture);
    _caption->setText(caption);
    // Sized after the text, so the box is as high as one line of it.
    _caption->setSize(0.25, _caption->textExtent().height() / Mi::stageHeight());
    _caption->setAlign(Qt::AlignHCenter);
}

QString MainMenuUI::captionText() const {
    return _caption->text();
}
