/*
 * Lets the user pick one picture, previews it in a square and uploads its original bytes. A tap
 * opens the dialog, whose result reaches setPicture(); that fills source and m_bytes and swaps the
 * plus icon for the picture. upload() depends on source being set, and its answer updates the
 * public fields before uploadEnded is emitted. A dark overlay on the square carries the progress
 * and failure texts.
 */
#include "AddPhotoUI.h"

#include "ImageBrowseDialog.h"
#include "shell/Styles.h"

#include "net/api/UploadApi.h"
#include "shell/Global.h"
#include "shell/Guarded.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kSide = 0.2; // of the screen width
constexpr double kIcon = 0.08;

// The square's height as a fraction of the screen height.
double sideHeight() {
    // On a stage 400 wide and 800 high this is 0.2 * 400 / 800 = 0.1, that is 80 of the height,
    // equal to 0.2 of the width. A stage without a height gives 0 instead of a division by zero.
    return Global::stageHeight() > 0 ? kSide * Global::stageWidth() / Global::stageHeight() : 0;
}
} // namespace

AddPhotoUI::AddPhotoUI(QGraphicsItem *parent)
    : MiUI(kSide, sideHeight(), Palette::White, Palette::Border, 1, 0, 1, parent) {
    m_addIcon = addImage(kIcon, kIcon, MiImage::FitWidth);
    m_addIcon->setDrawable(QStringLiteral("drawable_new_note_add_ic"));
    m_addIcon->setHorizontalCenter();
    m_addIcon->setVerticalCenter();

    // The picture is cut to the square.
    m_area = Styles::hotZone(this, kSide, sideHeight());
    m_area->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    m_picture = m_area->addImage(kSide, sideHeight(), MiImage::FitWidth);
    m_picture->setVisible(false);

    m_overlay = addUI(kSide, sideHeight(), Palette::Black, -1, 1, 0, 0.6);
    m_overlayText = m_overlay->addText(QString(), 0.035, Palette::White);
    m_overlay->setVisible(false);

    setButtonMode(true);
    clickFunc = [this](MiEvent &) { onTap(); };
}

void AddPhotoUI::onTap() {
    Global::showDialog<ImageBrowseDialog>(
        {}, ImageBrowseDialog::paramFor(
                guarded(this, [this](const QImage &bitmap, const QByteArray &bytes, bool) {
                    setPicture(bitmap, bytes);
                })));
}

void AddPhotoUI::setPicture(const QImage &bitmap, const QByteArray &bytes) {
    // The height is read after setImage(). In a square 80 high, a picture that comes out 120 high
    // gets y = (80 - 120) / 2 = -20, so 20 is cut off at each end.
    m_picture->setSize(width(), height());
    m_picture->setImage(bitmap);
    // Width filled, centred vertically: a tall picture is cut at top and bottom.
    m_picture->setPos(0, (height() - m_picture->height()) / 2);
    m_picture->setVisible(true);
    m_addIcon->setVisible(false);
    source = bitmap;
    m_bytes = bytes;
    m_overlay->setVisible(false);
}

void AddPhotoUI::upload() {
    // An empty slot sends nothing and emits no uploadEnded, so a form that waits for the signal
    // must count only slots with a source.
    if (!source)
        return;
    uploading = true;
    showOverlay(QStringLiteral("上传中"));
    UploadApi::uploadImage(this, m_bytes, [this](const ApiAnswer<QString> &answer) {
        uploading = false;
        source.reset();
        if (answer.ok()) {
            imgUrl = answer.value();
            m_overlay->setVisible(false);
        } else {
            // The picture stays visible under this text, but source is already empty, so another
            // try needs a new pick.
            showOverlay(QStringLiteral("上传失败"));
        }
        emit uploadEnded(answer.ok());
    });
}

void AddPhotoUI::reset() {
    source.reset();
    m_bytes.clear();
    m_picture->setNone();
    m_picture->setVisible(false);
    m_addIcon->setVisible(true);
    uploading = false;
    imgUrl.clear();
    m_overlay->setVisible(false);
}

void AddPhotoUI::showOverlay(const QString &text) {
    m_overlayText->setText(text);
    // Centred anew for each text, as they differ in length.
    m_overlayText->setHorizontalCenter();
    m_overlayText->setVerticalCenter();
    m_overlay->setVisible(true);
}
