#pragma once

#include "toolkit/MiUI.h"

#include <QByteArray>
#include <QImage>
#include <functional>

class MiText;

// The box under the chat's send bar: four pages of 21 emoticons paged by dragging, or the
// two picture buttons (gallery and camera). The page stays where it was between openings.
class ChatSelectBox : public MiUI {
    Q_OBJECT
public:
    static constexpr int Pages = 4;
    static constexpr int Columns = 7;
    static constexpr int Rows = 3;
    static constexpr int PerPage = Columns * Rows;
    // A drag of more than this share of the screen width turns the page.
    static constexpr double PageDrag = 0.3;

    ChatSelectBox();

    // 1: the emoticon strip; anything else: the picture buttons.
    void init(int type);

    // Position of the chosen emoticon in the picker, 0 to 83 (the number less one).
    std::function<void(int position)> faceClick;
    std::function<void(const QImage &bitmap, const QByteArray &bytes)> imgClick;

    int currentPage() const { return _currentPage; }
    MiUI *strip() const { return _faceStrip; }
    MiUI *pictureArea() const { return _imgArea; }
    MiUI *galleryButton() const { return m_gallery; }
    MiUI *cameraButton() const { return m_camera; }
    // The picker entry of a position ("face_" + position).
    MiUI *entry(int position) const;
    bool isDragging() const { return _dragging; }

private:
    void buildPage(int page);
    void showFaces(int page);
    MiUI *addPictureButton(const QString &icon, const QString &caption, double x);
    void onPress(MiEvent &e);
    void onRelease(MiEvent &e);
    void onFrame();
    void onFaceClick(MiEvent &e);
    void deliverPicture(const QImage &bitmap, const QByteArray &bytes);

    MiUI *_faceWindow = nullptr;
    MiUI *_faceStrip = nullptr;
    MiUI *_imgArea = nullptr;
    MiUI *m_gallery = nullptr;
    MiUI *m_camera = nullptr;
    QList<MiUI *> m_entries;
    bool m_facesShown[Pages] = {};
    int _currentPage = 0;
    bool _dragging = false;
    qreal _startX = 0;
    qreal _offsetX = 0;
};
