#pragma once

#include "PictureSource.h"

#include <QFileDialog>
#include <QPointer>

// The desktop's photo gallery: a file dialog that offers only picture files, opened
// window-modal so that nothing waits on it.
class DesktopGallery : public PictureSource {
public:
    ~DesktopGallery() override;

    bool available() const override { return true; }
    void open(Handlers handlers) override;

    // "图片 (*.png *.jpg ...)" from the decoders present.
    static QString nameFilter();
    QFileDialog *dialog() const { return m_dialog; }
    // Sizes and places the dialog inside the window (the application's phone-sized one).
    void fitInto(QWidget *window);

private:
    static constexpr int kMargin = 10;
    void hidePopups();

    QPointer<QFileDialog> m_dialog;
    Handlers m_handlers;
};
