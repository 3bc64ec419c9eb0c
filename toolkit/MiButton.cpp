/*
 * Builds a button from a MiUI background and a child label. Construction, enabling and text
 * changes go through the base class's button mode and background, and centreLabel() must follow
 * whatever changes the label's size.
 */
#include "MiButton.h"

#include "MiText.h"

MiButton::MiButton(const QString &text, double w, double h, int bgColor, int borderColor,
                   int borderThickness, double ellipse, QGraphicsItem *parent)
    : MiUI(w, h, bgColor, borderColor, borderThickness, ellipse, 1, parent), _bgColor(bgColor) {
    // The height fraction doubles as the font's width fraction.
    _miText = new MiText(text, h * 0.7, Palette::White, this);
    // Marked as a part so that clear() on the button leaves the label alive; _miText is used
    // without a null check.
    markPart(_miText);
    centreLabel();
    setButtonMode(true);
}

void MiButton::centreLabel() {
    _miText->setPos(width() / 2 - _miText->width() / 2, height() / 2 - _miText->height() / 2);
}

void MiButton::setTextColor(int color) {
    _miText->setColor(color);
}

void MiButton::setEnabled(bool b) {
    m_enabled = b;
    setButtonMode(b);
    // _bgColor itself is never overwritten, so the colour survives any number of switches.
    setBackground(b ? _bgColor : Palette::Disabled);
}

void MiButton::changeText(const QString &t) {
    _miText->setText(t);
    centreLabel();
}

QString MiButton::text() const {
    return _miText->text();
}
