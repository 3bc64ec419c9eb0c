#include "BottomMenuUI.h"

#include "CircleNumUI.h"
#include "shell/Metrics.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/ToolkitContext.h"

namespace {
constexpr double kBadgeRadius = 0.015;
} // namespace

BottomMenuUI::BottomMenuUI(const QString &normal, const QString &over, const QString &text,
                           QGraphicsItem *parent)
    // Transparent, yet it paints, so the whole box takes the tap.
    : MiUI(0.25, Metrics::BottomMenuHeight, Palette::HotZone, -1, 1, 0, 0, parent),
      m_normal(normal), m_over(over) {
    _icon = addImage(0.075, 0.075, MiImage::FitWidth);
    _icon->setDrawable(m_normal);
    _caption = addText(text, 0.03, CaptionGrey);
    setSize(Mi::calW(0.25), _icon->height() + _caption->height());
    update();
    _icon->setHorizontalCenter();
    _caption->setHorizontalCenter();
    _caption->setY(_icon->height());
}

void BottomMenuUI::setNormal() {
    m_active = false;
    _icon->setDrawable(m_normal);
    _caption->setColor(CaptionGrey);
}

void BottomMenuUI::setActive() {
    m_active = true;
    _icon->setDrawable(m_over);
    _caption->setColor(CaptionOrange);
}

void BottomMenuUI::showNum() {
    if (_badge)
        return;
    // A holder that paints nothing itself, so that showing and hiding is one switch.
    _badge = addUI(0, 0);
    _badge->setX(_icon->x() + _icon->width() - Mi::calW(0.01));
    auto *disc = _badge->addChild(new CircleNumUI(kBadgeRadius));
    _num = _badge->addText(QString(), 0.035, Palette::White);
    _num->setAutoSize(false);
    _num->setSize(0.046, 0.025);
    _num->setAlign(Qt::AlignHCenter);
    _num->setX((disc->width() - _num->boxSize().width()) / 2);
    _num->setY((disc->height() - _num->boxSize().height()) / 2);
    _badge->setVisible(false);
}

void BottomMenuUI::changeNum(int n) {
    showNum();
    _num->setText(QString::number(n));
}

void BottomMenuUI::displayNum(bool b) {
    showNum();
    _badge->setVisible(b);
}

bool BottomMenuUI::numShown() const {
    return _badge && _badge->isVisible();
}

QString BottomMenuUI::numText() const {
    return _num ? _num->text() : QString();
}
