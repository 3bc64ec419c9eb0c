#pragma once

#include "dialogs/SelectDialog.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <functional>

// "相册" or "拍照": starts the gallery or the camera and hands the picture on. It always
// reports through its own handler, whatever callback showDialog brings:
//
//     Global::showDialog<ImageBrowseDialog>({}, ImageBrowseDialog::paramFor(
//         [](const QImage &bitmap, const QByteArray &bytes, bool isBrowse) { ... }));
class ImageBrowseDialog : public SelectDialog {
    Q_OBJECT
public:
    using Callback =
        std::function<void(const QImage &bitmap, const QByteArray &bytes, bool isBrowse)>;
    struct Param {
        Callback callback;
    };
    static QVariant paramFor(Callback callback);

    ImageBrowseDialog();
    void init() override;

    // The last choice was the gallery.
    bool isBrowse = false;

private:
    void onChoice(int position);
    Global::SelectedFunc m_ownFunc;
};

Q_DECLARE_METATYPE(ImageBrowseDialog::Param)
