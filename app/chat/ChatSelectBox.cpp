/*
 * Offers emoticons on a strip that is dragged page by page, or two buttons that fetch a picture;
 * the choice is handed to faceClick or imgClick. The constructor lays out empty entries for all
 * pages, and showFaces fills a page with pictures the first time it may be seen. A drag runs from
 * onPress through onFrame, once per frame, to onRelease, which picks the page and snaps the strip
 * to it. _currentPage is kept when init switches between the two areas, so the strip reopens where
 * it was.
 */
#include "ChatSelectBox.h"

#include "FaceManager.h"
#include "FaceUI.h"
#include "shell/Styles.h"

#include "shell/Global.h"
#include "shell/Guarded.h"

#include "toolkit/FrameSource.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QPointer>

namespace {
constexpr double kBoxHeight = 0.4;
constexpr double kPageHeight = 0.3;
constexpr double kFace = 0.1; // of the screen width
// Three rows share the page height of 0.3, which gives 0.1 of the screen height each.
constexpr double kRowHeight = kPageHeight / ChatSelectBox::Rows;
// The fifth entry of every page is shown at this frame, the others at their first.
constexpr int kFifthEntryFrame = 20;
constexpr int kPictureBoxShare = 5; // picture buttons: a fifth of the width each
} // namespace

ChatSelectBox::ChatSelectBox() : MiUI(1, kBoxHeight, Palette::White, Palette::Border) {
    // Presses anywhere on the box start a drag; the window cuts the strip to one page.
    _faceWindow = Styles::hotZone(this, 1, kPageHeight);
    _faceWindow->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    _faceWindow->setLocationY((kBoxHeight - kPageHeight) / 2);
    // Four screens wide, with the pages side by side; page n is in view when the strip's x is
    // minus n screen widths.
    _faceStrip = _faceWindow->addUI(Pages, kPageHeight);
    for (int page = 0; page < Pages; ++page)
        buildPage(page);

    _imgArea = Styles::hotZone(this, 1, kBoxHeight);
    m_gallery =
        addPictureButton(QStringLiteral("drawable_chat_picture"), QStringLiteral("相册"), 0.1);
    m_gallery->setName(QStringLiteral("gallery"));
    m_gallery->clickFunc = [this](MiEvent &) {
        Global::browseImage(guarded(this, [this](const QImage &bitmap, const QByteArray &bytes) {
            deliverPicture(bitmap, bytes);
        }));
    };
    // The second button starts after the first one's left edge and width plus a gap: 0.1 + 0.2 +
    // 0.05 = 0.35 of the width.
    m_camera = addPictureButton(QStringLiteral("drawable_chat_camera"), QStringLiteral("拍照"),
                                0.1 + 1.0 / kPictureBoxShare + 0.05);
    m_camera->setName(QStringLiteral("camera"));
    m_camera->clickFunc = [this](MiEvent &) {
        Global::launchCamera(guarded(this, [this](const QImage &bitmap, const QByteArray &bytes) {
            deliverPicture(bitmap, bytes);
        }));
    };
    _imgArea->setVisible(false);

    addEvent(MiEvent::MouseDown, this, &ChatSelectBox::onPress);
}

void ChatSelectBox::buildPage(int page) {
    const qreal stageW = Global::stageWidth();
    const qreal column = stageW / Columns;
    for (int i = 0; i < PerPage; ++i) {
        // Page 1 with i = 9 gives position 21 + 9 = 30, in column 9 % 7 = 2 and row 9 / 7 = 1,
        // both counted from 0.
        const int position = page * PerPage + i;
        auto *entry = Styles::hotZone(_faceStrip, 1.0 / Columns, kRowHeight);
        // onFaceClick reads the position back out of this name, so the number must stay behind the
        // underscore.
        entry->setName(QStringLiteral("face_") + QString::number(position));
        entry->setPos(page * stageW + (i % Columns) * column,
                      (i / Columns) * Global::calH(kRowHeight));
        entry->setButtonMode(true);
        entry->clickFunc = [this](MiEvent &e) { onFaceClick(e); };
        m_entries.append(entry);
    }
}

void ChatSelectBox::showFaces(int page) {
    // Decoding a page of pictures is most of what the box costs: done when it first shows.
    if (page < 0 || page >= Pages || m_facesShown[page])
        return;
    m_facesShown[page] = true;
    for (int i = 0; i < PerPage; ++i) {
        MiUI *entry = m_entries.value(page * PerPage + i);
        // Emoticon numbers start at 1 and positions at 0: position 30 shows emoticon 31, and the
        // last position, 83, shows 84.
        FaceUI *face = entry ? FaceManager::getCla(page * PerPage + i + 1) : nullptr;
        if (!face)
            continue;
        face->stopAt(i == 4 ? kFifthEntryFrame : 0);
        // Scaled before it is centred, because centring uses the final size.
        FaceManager::scale(face, kFace);
        entry->addChild(face);
        face->setHorizontalCenter();
        face->setVerticalCenter();
    }
}

MiUI *ChatSelectBox::addPictureButton(const QString &icon, const QString &caption, double x) {
    const double side = 1.0 / kPictureBoxShare;
    // Heights are shares of the screen height, so the side is converted to keep the button square:
    // on a stage of 1000 by 2000 the side is 200, or 0.1 of the height. qMax avoids dividing by a
    // height of 0.
    const double sideH = Global::calW(side) / qMax(1, Global::stageHeight());
    auto *button = _imgArea->addUI(side, sideH, 0xF5F5F5, Palette::Border, 1, Global::calW(0.02));
    button->setLocation(x, 0.05);
    MiImage *image = button->addImage(side * 0.5, sideH * 0.5, MiImage::FitWidth);
    image->setDrawable(icon);
    image->setHorizontalCenter();
    image->setVerticalCenter();
    MiText *label = _imgArea->addText(caption, 0.035, Palette::TextMid);
    label->setPos(button->x() + (button->width() - label->width()) / 2,
                  button->y() + button->height() + Global::calH(0.01));
    button->setButtonMode(true);
    return button;
}

void ChatSelectBox::init(int type) {
    const bool faces = type == 1;
    _faceWindow->setVisible(faces);
    _imgArea->setVisible(!faces);
    // The current page is filled here; its neighbours wait until a drag begins.
    if (faces)
        showFaces(_currentPage);
}

MiUI *ChatSelectBox::entry(int position) const {
    return m_entries.value(position);
}

void ChatSelectBox::onPress(MiEvent &e) {
    // Presses on the picture buttons start no drag, and a second press during a drag must not
    // register the handlers below again.
    if (!_faceWindow->isVisible() || _dragging)
        return;
    _dragging = true;
    // Either neighbour may come into view.
    showFaces(_currentPage - 1);
    showFaces(_currentPage + 1);
    _startX = e.stagePos.x();
    // The distance from strip to finger, held constant during the drag. With the strip at -1000
    // and a press at 700 it is 1700; moving to 600 puts the strip at -1100.
    _offsetX = _startX - _faceStrip->x();
    Stage *stage = Mi::stage();
    // Listening on the stage ends the drag even when the finger is lifted outside the box.
    stage->addEvent(MiEvent::MouseUp, this, &ChatSelectBox::onRelease);
    connect(stage->frames(), &FrameSource::frame, this, &ChatSelectBox::onFrame);
}

void ChatSelectBox::onFrame() {
    if (Stage *stage = Mi::stage())
        _faceStrip->setX(stage->pointerPos().x() - _offsetX);
}

void ChatSelectBox::onRelease(MiEvent &e) {
    Stage *stage = Mi::stage();
    // Undoes what onPress registered; a frame handler left connected would go on moving the strip
    // after the snap below.
    stage->removeEvent(MiEvent::MouseUp, this, &ChatSelectBox::onRelease);
    disconnect(stage->frames(), &FrameSource::frame, this, &ChatSelectBox::onFrame);
    _dragging = false;
    const qreal endX = e.stagePos.x();
    const bool left = endX <= _startX;
    // On a screen 1000 wide, a press at 700 released at 350 moves 350, more than 300, and turns to
    // the next page. Released at 500 it stays, and the strip slides back.
    if (qAbs(endX - _startX) > Global::calW(PageDrag))
        _currentPage += left ? 1 : -1;
    // Dragging past the first or last page ends on that page again.
    _currentPage = qBound(0, _currentPage, Pages - 1);
    _faceStrip->setX(-_currentPage * Global::stageWidth());
}

void ChatSelectBox::onFaceClick(MiEvent &e) {
    const QString name = e.currentName();
    const int position = name.mid(name.indexOf(QLatin1Char('_')) + 1).toInt();
    if (faceClick)
        faceClick(position);
}

void ChatSelectBox::deliverPicture(const QImage &bitmap, const QByteArray &bytes) {
    if (imgClick)
        imgClick(bitmap, bytes);
}
