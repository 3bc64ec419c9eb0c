/*
 * Lays the photo slots out in a row and turns their separate uploads into one callback. upload()
 * starts the slots and connects onFrame to the stage's frame signal; onFrame polls isUploading()
 * and, once it is false, disconnects and runs the stored callback. m_done also serves as the
 * waiting flag, so cancel() clears it together with the connection.
 */
#include "PhotoSlotsUI.h"

#include "device/AddPhotoUI.h"
#include "shell/Global.h"

#include "toolkit/FrameSource.h"
#include "toolkit/Stage.h"

namespace {
constexpr double kGap = 0.04; // of the width, before each slot
} // namespace

PhotoSlotsUI::PhotoSlotsUI(QGraphicsItem *parent) : MiUI(1, 0, -1, -1, 1, 0, 1, parent) {
    for (int i = 0; i < Count; ++i) {
        auto *slot = addChild(new AddPhotoUI());
        // With a gap of 40 and slots 200 wide, they start at 40, 280, 520 and 760.
        slot->setX(Global::calW(kGap) + i * (slot->width() + Global::calW(kGap)));
        slot->setName(QStringLiteral("photo_") + QString::number(i));
        m_slots[i] = slot;
    }
    setSize(Global::stageWidth(), m_slots[0]->height());
}

PhotoSlotsUI::~PhotoSlotsUI() {
    stopFrames();
}

void PhotoSlotsUI::reset() {
    cancel();
    for (AddPhotoUI *slot : m_slots)
        slot->reset();
}

bool PhotoSlotsUI::hasPicture() const {
    for (const AddPhotoUI *slot : m_slots)
        if (slot->source)
            return true;
    return false;
}

bool PhotoSlotsUI::isUploading() const {
    for (const AddPhotoUI *slot : m_slots)
        if (slot->uploading)
            return true;
    return false;
}

void PhotoSlotsUI::upload(std::function<void()> done) {
    // A wait already running is dropped here, and its callback never runs.
    cancel();
    for (AddPhotoUI *slot : m_slots)
        slot->upload();
    m_done = std::move(done);
    if (Stage *stage = Global::stage())
        connect(stage->frames(), &FrameSource::frame, this, &PhotoSlotsUI::onFrame,
                Qt::UniqueConnection);
}

void PhotoSlotsUI::cancel() {
    m_done = nullptr;
    stopFrames();
}

void PhotoSlotsUI::stopFrames() {
    if (Stage *stage = Global::stage())
        disconnect(stage->frames(), &FrameSource::frame, this, &PhotoSlotsUI::onFrame);
}

void PhotoSlotsUI::onFrame() {
    if (isUploading())
        return;
    // The callback is moved out before it runs, so isWaiting() is already false inside it and a
    // new upload() started there keeps its own callback and connection.
    auto done = std::exchange(m_done, nullptr);
    stopFrames();
    if (done)
        done();
}

QStringList PhotoSlotsUI::addresses() const {
    QStringList list;
    for (const AddPhotoUI *slot : m_slots)
        if (!slot->imgUrl.isEmpty())
            list << slot->imgUrl;
    return list;
}
