/*
 * Turns the chosen position into a gallery or camera request and passes the picture to the
 * callback carried in param, along with which of the two it came from.
 */
#include "ImageBrowseDialog.h"

QVariant ImageBrowseDialog::paramFor(Callback callback) {
    return QVariant::fromValue(Param{std::move(callback)});
}

ImageBrowseDialog::ImageBrowseDialog()
    : SelectDialog({QStringLiteral("相册"), QStringLiteral("拍照")}) {
    // Argument 1 is the position; if it is missing, toInt gives 0, which means the gallery.
    m_ownFunc = [this](const QVariantList &args) { onChoice(args.value(1).toInt()); };
    selectedFunc = m_ownFunc;
}

void ImageBrowseDialog::init() {
    SelectDialog::init();
    // Set again after the base init, so that this dialog's own handler is the one in place.
    selectedFunc = m_ownFunc;
}

void ImageBrowseDialog::onChoice(int position) {
    isBrowse = position == 0;
    // The callback of this showing, kept apart from param, which the next showing replaces.
    const Callback callback = param.value<Param>().callback;
    // Copied because a later choice may change isBrowse before this picture arrives.
    const bool browse = isBrowse;
    auto handler = [callback, browse](const QImage &bitmap, const QByteArray &bytes) {
        if (callback)
            callback(bitmap, bytes, browse);
    };
    if (browse)
        Global::browseImage(handler);
    else
        Global::launchCamera(handler);
}
