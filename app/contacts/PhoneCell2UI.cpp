/*
 * Lays out one person's row and dials the number carried in the name of the tapped call button.
 * setBtn creates a button the first time its slot gets a number, names it "tel_" plus that number
 * and shows it; onTelClick reads the number back from the name. Since setBtn never hides a button,
 * a reused row needs reuse or resetTelButton before new numbers are offered.
 */
#include "PhoneCell2UI.h"

#include "device/Telephone.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiText.h"
#include "toolkit/Palette.h"
#include "toolkit/ToolkitContext.h"

namespace {
constexpr double RowHeight = 0.08;
constexpr double TelWidth = 0.13;
constexpr double TelHeight = 0.045;
constexpr double TelGap = 0.02;
constexpr double LetterColumn = 0.05;
const char *const SlotLabels[] = {"父亲", "母亲", "其他"};
} // namespace

PhoneCell2UI::PhoneCell2UI(int type, QGraphicsItem *parent)
    : MiUI(1, RowHeight, Palette::White, -1, 1, 0, 1, parent), _type(type) {
    auto *line = addUI(1, 0, Palette::Border);
    line->setSize(width(), 1);
    line->update();
    line->setToParentBottom();

    double nameX = 0.06;
    if (_type == 2) {
        _check = addCheckBox(0.06, "");
        _check->setLocationX(0.04);
        _check->setVerticalCenter();
        _check->checkedFunc = [this](bool on) { selected = on; };
        nameX = 0.13;
    }
    _name = addText("", 0.042, Palette::Text);
    _name->setLocationX(nameX);
}

MiButton *PhoneCell2UI::telButton(int slot) const {
    // Slots count from 1 and the array from 0; a slot outside 1 to 3 gives null instead of an
    // access past the array.
    return slot >= 1 && slot <= 3 ? _tel[slot - 1] : nullptr;
}

// Made on first use: most rows of a large directory never show all three, and for parents
// none at all.
MiButton *PhoneCell2UI::makeTelButton(int slot) {
    if (MiButton *button = _tel[slot - 1])
        return button;
    // Slots run leftwards: slot 1 starts at 1 - 0.05 - 0.15 = 0.80 of the width, slot 3 at 0.50.
    auto *button = addButton(SlotLabels[slot - 1], TelWidth, TelHeight, Palette::Accent);
    // Clear of the letter column along the right edge.
    button->setPos(Mi::calW(1 - LetterColumn - slot * (TelWidth + TelGap)), 0);
    button->setVerticalCenter();
    button->clickFunc = [this](MiEvent &e) { onTelClick(e); };
    _tel[slot - 1] = button;
    return button;
}

void PhoneCell2UI::setName(const QString &name) {
    if (_name->text() != name)
        _name->setText(name);
    _name->setVerticalCenter();
}

QString PhoneCell2UI::nameText() const {
    return _name->text();
}

void PhoneCell2UI::resetTelButton() {
    for (MiButton *button : _tel) {
        if (!button)
            continue;
        button->setVisible(false);
        button->setName({});
    }
}

void PhoneCell2UI::setBtn(int slot, const QString &number, int isteach) {
    if (slot < 1 || slot > 3 || number.trimmed().isEmpty())
        return;
    MiButton *button = makeTelButton(slot);
    // The label is set on each offer, because a reused row may have stood for a teacher before.
    if (slot == 1)
        button->changeText(isteach == 1 ? QStringLiteral("老师") : QStringLiteral("父亲"));
    button->setName("tel_" + number.trimmed());
    button->setVisible(true);
}

void PhoneCell2UI::reuse() {
    selected = false;
    if (_check)
        _check->setChecked(false);
    data = {};
    resetTelButton();
}

void PhoneCell2UI::onTelClick(MiEvent &e) {
    const QString name = e.currentTarget ? e.currentTarget->name() : QString();
    // Everything after the first underscore counts as the number.
    const QString number = name.section('_', 1);
    if (!number.isEmpty())
        Telephone::current().call(number);
}
