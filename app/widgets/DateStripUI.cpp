/*
 * Lays out two arrow zones and a title between them, and forwards taps to the owner's prevFunc and
 * nextFunc. The strip knows nothing of dates: the owner works out the new day or month and sets
 * the title again.
 */
#include "DateStripUI.h"

#include "shell/Styles.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kZoneWidth = 0.13;
constexpr double kArrowWidth = 0.03;
constexpr double kArrowInset = 0.05; // from the strip's edge
// All the room between the arrows' zones: a day with its week day is long.
constexpr double kTitleWidth = 1 - 2 * kZoneWidth;
constexpr double kTitleHeight = 0.035;
} // namespace

DateStripUI::DateStripUI(double height, QGraphicsItem *parent)
    : MiUI(1, height, Palette::White, -1, 1, 0, 1, parent) {
    MiImage *prevPicture = nullptr;
    m_prev = addArrow(QStringLiteral("drawable_ic_goLeft"), height, prevPicture);
    prevPicture->setLocationX(kArrowInset);
    m_prev->setName(QStringLiteral("prev"));
    m_prev->clickFunc = [this](MiEvent &) {
        // Looked up at the moment of the tap, so the owner may set it after construction or leave
        // it empty.
        if (prevFunc)
            prevFunc();
    };
    MiImage *nextPicture = nullptr;
    m_next = addArrow(QStringLiteral("drawable_ic_goRight"), height, nextPicture);
    m_next->setToParentRight();
    // The negative offset moves the picture inwards from the right edge, mirroring the left arrow.
    nextPicture->setToParentRight(-kArrowInset);
    m_next->setName(QStringLiteral("next"));
    m_next->clickFunc = [this](MiEvent &) {
        if (nextFunc)
            nextFunc();
    };

    m_title = Styles::text(this, QString(), Styles::CaptionText);
    // With a fixed width of 0.74 and centred text, the title stays in the middle whatever its
    // length, and setTitle() need not place it again.
    m_title->setAutoSize(false);
    m_title->setSize(kTitleWidth, kTitleHeight);
    m_title->setAlign(QStringLiteral("center"));
    m_title->setHorizontalCenter();
    m_title->setVerticalCenter();
}

// The picture is handed back through the reference because each arrow is placed against a
// different edge of its zone.
MiUI *DateStripUI::addArrow(const QString &drawable, double h, MiImage *&picture) {
    MiUI *zone = Styles::tapZone(this, kZoneWidth, h);
    picture = zone->addImage(kArrowWidth, h);
    picture->setDrawable(drawable);
    picture->setVerticalCenter();
    return zone;
}

void DateStripUI::setTitle(const QString &text) {
    m_title->setText(text);
}

QString DateStripUI::title() const {
    return m_title->text();
}
