#pragma once

#include "toolkit/MiUI.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class MiImage;
class MiText;

// A square photo slot of a form: a tap picks one picture through ImageBrowseDialog, upload()
// sends its bytes and imgUrl then holds the server's address of it.
//
//     empty -> picked (source) -> uploading -> uploaded (imgUrl) or failed ("上传失败")
//
// After an answer, good or bad, source is cleared, so a form that uploads all its slots
// again sends nothing twice; imgUrl keeps the last address until reset().
class AddPhotoUI : public MiUI {
    Q_OBJECT
public:
    explicit AddPhotoUI(QGraphicsItem *parent = nullptr);

    std::optional<QImage> source;
    bool uploading = false;
    QString imgUrl;

    void upload();
    void reset();
    // What a pick delivers (the tap's dialog calls it).
    void setPicture(const QImage &bitmap, const QByteArray &bytes);

    MiImage *picture() const { return m_picture; }
    MiUI *overlay() const { return m_overlay; }
    MiText *overlayText() const { return m_overlayText; }
    const QByteArray &bytes() const { return m_bytes; }

signals:
    // An upload's answer was handled; ok when imgUrl was set by it.
    void uploadEnded(bool ok);

private:
    void onTap();
    void showOverlay(const QString &text);

    QByteArray m_bytes;
    MiImage *m_addIcon = nullptr;
    MiUI *m_area = nullptr;
    MiImage *m_picture = nullptr;
    MiUI *m_overlay = nullptr;
    MiText *m_overlayText = nullptr;
};
