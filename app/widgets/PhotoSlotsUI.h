#pragma once

#include "toolkit/MiUI.h"

#include <QStringList>
#include <array>
#include <functional>

class AddPhotoUI;

// The four photo slots of a form in one row. upload() tells every slot to upload its
// picture and then checks on every frame until none is uploading any more; only then does
// it call back, so a form sends its action once, with every address known.
class PhotoSlotsUI : public MiUI {
    Q_OBJECT
public:
    static constexpr int Count = 4;

    explicit PhotoSlotsUI(QGraphicsItem *parent = nullptr);
    ~PhotoSlotsUI() override;

    // Empties every slot and stops a wait.
    void reset();
    bool hasPicture() const;
    bool isUploading() const;
    bool isWaiting() const { return bool(m_done); }
    // done runs once, on the first frame with no slot uploading (empty slots upload nothing).
    void upload(std::function<void()> done);
    // Stops waiting; done is not called.
    void cancel();
    // The addresses the slots obtained, in slot order (slots without one are left out).
    QStringList addresses() const;

    AddPhotoUI *slotAt(int i) const { return m_slots[i]; }

private:
    void onFrame();
    void stopFrames();

    std::array<AddPhotoUI *, Count> m_slots{};
    std::function<void()> m_done;
};
