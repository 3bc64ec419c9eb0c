/*
 * Builds the screens' recurring parts by adding toolkit items to a given parent and setting their
 * look from a style or from Metrics. The builders stack: a tap zone is a hot zone in button mode,
 * an icon zone adds a picture to it, and a title button places an icon zone. Each returns what it
 * added, so that the caller can place it further or attach a click handler.
 */
#include "Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiUI.h"
#include "toolkit/ToolkitContext.h"

namespace Styles {

MiUI *hotZone(MiUI *parent, double w, double h) {
    return parent->addUI(w, h, Palette::HotZone, Palette::None, 1, 0, 0);
}

MiUI *tapZone(MiUI *parent, double w, double h) {
    MiUI *zone = hotZone(parent, w, h);
    zone->setButtonMode(true);
    return zone;
}

// The zone and the picture have separate sizes, so the area that takes presses can be larger than
// what is seen.
MiUI *iconZone(MiUI *parent, double w, double h, const QString &drawable, double iconW,
               double iconH) {
    MiUI *zone = tapZone(parent, w, h);
    MiImage *icon = zone->addImage(iconW, iconH, MiImage::FitWidth);
    icon->setDrawable(drawable);
    icon->setHorizontalCenter();
    icon->setVerticalCenter();
    return zone;
}

MiUI *titleButton(MiUI *titleLayout, const QString &drawable, bool atLeft) {
    MiUI *zone = iconZone(titleLayout, Metrics::TitleButtonWidth, Metrics::TitleBarHeight, drawable,
                          Metrics::TitleIconWidth, Metrics::TitleBarHeight * 0.6);
    // With atLeft no position is set, and the zone stays where addUI() put it.
    if (!atLeft)
        zone->setToParentRight();
    return zone;
}

MiText *text(MiUI *parent, const QString &text, const TextStyle &style) {
    MiText *label = parent->addText(text, style.size, style.color);
    if (style.bold)
        label->setBold(true);
    return label;
}

MiUI *row(MiUI *parent, const QString &label, const RowStyle &style) {
    MiUI *strip = parent->addUI(1, style.height, style.background);
    MiText *caption = text(strip, label, style.text);
    caption->setLocationX(style.textX);
    caption->setVerticalCenter();
    if (style.arrow) {
        MiImage *arrow = strip->addImage(style.arrowWidth, style.height * 0.5, MiImage::FitWidth);
        arrow->setDrawable(QStringLiteral("drawable_ic_goRight"));
        // The offset is negated to move the arrow inwards: an arrowRight of 0.04 is passed as
        // -0.04.
        arrow->setToParentRight(-style.arrowRight);
        arrow->setVerticalCenter();
    }
    strip->setButtonMode(true);
    return strip;
}

MiButton *button(MiUI *parent, const QString &label, const ButtonStyle &style) {
    auto *b = parent->addButton(label, style.width, style.height, style.background, style.border, 1,
                                style.corner);
    b->setTextColor(style.textColor);
    if (style.bold)
        b->label()->setBold(true);
    // Only the horizontal place is set; the vertical one is left to the caller.
    b->setHorizontalCenter();
    return b;
}

MiUI *captionStrip(MiUI *parent, const QString &label) {
    MiUI *strip = parent->addUI(1, Metrics::StripHeight, Palette::White);
    MiText *caption = text(strip, label, CaptionText);
    // With automatic sizing off the box spans the full width, so a text set later through
    // captionOf() is centred in the strip too.
    caption->setAutoSize(false);
    caption->setSize(1, CaptionText.size);
    caption->setAlign(Qt::AlignHCenter);
    caption->setVerticalCenter();
    return strip;
}

// Looks at direct children only and gives nullptr when none is a MiText.
MiText *captionOf(MiUI *strip) {
    for (QGraphicsItem *child : strip->childItems())
        if (auto *label = dynamic_cast<MiText *>(child))
            return label;
    return nullptr;
}

MiImage *banner(MiUI *parent, const QString &label, double textSize) {
    MiImage *heading = parent->addImage(0.4, 0.1, MiImage::FitWidth);
    heading->setDrawable(QStringLiteral("drawable_ic_title_bg"));
    heading->setLocationX(0.03);
    // The caption is a child of the picture, so it moves along when the caller places the banner.
    MiText *caption = heading->addText(label, textSize, Palette::White);
    caption->setLocationX(0.04);
    caption->setVerticalCenter();
    return heading;
}

QList<MiText *> tableCells(MiUI *parent, const QList<double> &widths, double height,
                           const TextStyle &style) {
    QList<MiText *> labels;
    // Running left edge: widths 0.3, 0.3 and 0.4 put the cells at 0, 0.3 and 0.6.
    double x = 0;
    for (const double w : widths) {
        MiUI *cell = parent->addUI(w, height, Palette::White, Palette::Border);
        cell->setLocationX(x);
        // A fixed box one line high, so that any text later set stays centred both ways.
        MiText *label = text(cell, QStringLiteral("国"), style);
        // Measured from the sample character, then divided by the stage height because sizes are
        // fractions: a line of 24 on a stage of 800 gives 0.03.
        const qreal line = label->textExtent().height();
        label->setAutoSize(false);
        label->setSize(w, line / Mi::stageHeight());
        label->setAlign(Qt::AlignHCenter);
        // Cleared only once the box is fixed, so the labels are returned empty but keep their
        // height.
        label->setText(QString());
        label->setVerticalCenter();
        labels << label;
        x += w;
    }
    return labels;
}

} // namespace Styles
