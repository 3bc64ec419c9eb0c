/*
 * Builds the disc and its glyph once; setName() then recolours the disc and swaps the character.
 */
#include "AvatarUI.h"

#include "shell/Global.h"

#include "toolkit/MiText.h"

#include <array>

namespace {
constexpr std::array<int, 6> kColors{0xF5A623, 0x4CB050, 0x1FAEE8, 0x9B6FD0, 0x2D9CDB, 0xF26C4F};
} // namespace

AvatarUI::AvatarUI(double side, QGraphicsItem *parent)
    : MiUI(side, 0, Palette::Accent, Palette::None, 1, 0, 1, parent) {
    // Both sides come from the width fraction, which keeps the disc square on a stage of any
    // shape.
    const qreal px = Global::calW(side);
    setSize(px, px);
    setBorder(Palette::None, 1, px);
    m_glyph = addText(QString(), side * 0.45, Palette::White);
}

int AvatarUI::colorOf(const QString &name) {
    // The UTF-16 units are summed and reduced to an index: "AB" gives 65 + 66 = 131 and 131 % 6 =
    // 5, the last colour. An empty name gives 0, the first.
    uint sum = 0;
    for (const QChar c : name)
        sum += c.unicode();
    return kColors[sum % kColors.size()];
}

void AvatarUI::setName(const QString &name) {
    setBackground(colorOf(name));
    m_glyph->setText(name.left(1));
    m_glyph->setHorizontalCenter();
    m_glyph->setVerticalCenter();
}
