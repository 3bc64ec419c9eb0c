/*
 * Builds one row of the album grid once, in the constructor, and refills it in setView for the
 * position given. The thumbnails stay for the adapter's lifetime; setView only shows, hides, names
 * and loads them. A tap is passed on with the thumbnail's name carrying the picture's index, so
 * the names must be kept in step with the pictures.
 */
#include "ClassPhotoBrowserViewAdapter.h"

#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "widgets/CoverImageUI.h"

namespace {
// Three pictures and four gaps fill the width: (1 - 4 * 0.02) / 3 is about 0.3067 of it.
constexpr double kSideW =
    (1 - (ClassPhotoBrowserViewAdapter::PerRow + 1) * ClassPhotoBrowserViewAdapter::Gap) /
    ClassPhotoBrowserViewAdapter::PerRow;

// A fraction of the width as one of the height.
double asHeight(double widthFraction) {
    // Keeps the thumbnails square: on a stage of 1080 by 1920, 0.3067 of the width becomes 0.1725
    // of the height, about 331 pixels either way. The check avoids dividing by a height of zero.
    return Global::stageHeight() > 0 ? widthFraction * Global::stageWidth() / Global::stageHeight()
                                     : 0;
}
} // namespace

qreal ClassPhotoBrowserViewAdapter::side() {
    return Global::calW(kSideW);
}

// The row is one side and one gap high; the gap below its pictures is the top gap of the next row.
ClassPhotoBrowserViewAdapter::ClassPhotoBrowserViewAdapter()
    : MiViewAdapter(1, asHeight(kSideW + Gap)) {
    // The thumbnails react, not the row.
    setButtonMode(false);
    for (int i = 0; i < PerRow; ++i) {
        auto *thumb = addChild(new CoverImageUI(kSideW, asHeight(kSideW)));
        thumb->setPos(Global::calW(Gap) + i * (thumb->width() + Global::calW(Gap)),
                      Global::calW(Gap));
        thumb->setButtonMode(true);
        thumb->clickFunc = [this](MiEvent &e) { innerClick(e); };
        m_thumbs[i] = thumb;
    }
}

void ClassPhotoBrowserViewAdapter::setView(int position) {
    const QJsonArray pictures = getData().at(position).toArray();
    for (int i = 0; i < PerRow; ++i) {
        CoverImageUI *thumb = m_thumbs[i];
        const bool shown = i < pictures.size();
        thumb->setVisible(shown);
        if (!shown) {
            // A row filled earlier would otherwise keep the old picture's index on a hidden slot.
            thumb->setName(QString());
            continue;
        }
        const QJsonObject picture = pictures.at(i).toObject();
        thumb->setName(QStringLiteral("img_") +
                       QString::number(JsonFields::integer(picture, "index")));
        thumb->load(JsonFields::text(picture, "url"));
    }
}
