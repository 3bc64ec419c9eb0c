#pragma once

#include "toolkit/MiViewAdapter.h"

#include <array>

class CoverImageUI;

// One row of an album's grid: up to three square thumbnails, each named "img_" + the
// picture's index in the album; a tap on one goes to the list's inner-tap callback.
class ClassPhotoBrowserViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    static constexpr int PerRow = 3;
    static constexpr double Gap = 0.02; // of the width, around the thumbnails

    ClassPhotoBrowserViewAdapter();
    void setView(int position) override;

    // A thumbnail's side in pixels.
    static qreal side();
    CoverImageUI *thumb(int slot) const { return m_thumbs[slot]; }

private:
    std::array<CoverImageUI *, PerRow> m_thumbs{};
};
