/*
 * Lays out one album row in the constructor and refills it from the album's JSON record in
 * setView. The horizontal positions derive from the cover's width, so changing kCoverW moves and
 * resizes the text column with it; the vertical positions are separate fractions that have to be
 * adjusted by hand.
 */
#include "ClassPhotoViewAdapter.h"

#include "shell/CommonFunc.h"
#include "shell/JsonFields.h"
#include "widgets/CoverImageUI.h"

#include "toolkit/MiText.h"

namespace {
constexpr double kRow = 0.14;    // of the height
constexpr double kCoverW = 0.3;  // of the width
constexpr double kCoverH = 0.12; // of the height
constexpr double kTextX = 0.04 + kCoverW + 0.04;
constexpr double kTextW = 1 - kTextX - 0.04;
} // namespace

ClassPhotoViewAdapter::ClassPhotoViewAdapter() : StripViewAdapter(1, kRow) {
    m_cover = addChild(new CoverImageUI(kCoverW, kCoverH));
    m_cover->setLocationX(0.04);
    m_cover->setVerticalCenter();

    m_title = addText(QString(), 0.045, Palette::Text);
    m_title->setAutoSize(false);
    m_title->setSize(kTextW, 0.035);
    m_title->setLocation(kTextX, 0.015);
    m_intro = addText(QString(), 0.035, Palette::TextMid);
    m_intro->setWordWrap(true);
    m_intro->setWidth(kTextW);
    m_intro->setLocation(kTextX, 0.052);
    m_date = addText(QString(), 0.032, Palette::TextLight);
    m_date->setLocation(kTextX, 0.105);
}

QString ClassPhotoViewAdapter::introLine(const QString &intro) {
    // A shorter text comes back whole, and a cut one gets no ellipsis.
    return intro.left(MaxIntro);
}

void ClassPhotoViewAdapter::setView(int position) {
    const QJsonObject album = getData().at(position).toObject();
    m_cover->load(JsonFields::text(album, "cover"));
    m_title->setText(JsonFields::text(album, "title"));
    m_intro->setText(introLine(JsonFields::text(album, "intro")));
    m_date->setText(CommonFunc::unixToDate(JsonFields::stamp(album, "dateline")));
}
