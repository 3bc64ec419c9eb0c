/*
 * Builds the coloured box and its text once; setView then swaps in the option at the given
 * position.
 */
#include "SelectTopDialogViewAdapter.h"

#include "OptionText.h"

#include "toolkit/MiText.h"

namespace {
constexpr int kFill = 0xF89679;
constexpr int kLine = 0xF06D4F;
} // namespace

SelectTopDialogViewAdapter::SelectTopDialogViewAdapter() : MiViewAdapter(0.5, 0.07) {
    addUI(0.5, 0.07, kFill, kLine, 1);
    _text = addText(QString(), 0.05, Palette::White);
    _text->setHorizontalCenter();
    _text->setVerticalCenter();
}

void SelectTopDialogViewAdapter::setView(int position) {
    _text->setText(OptionText::of(getData().at(position)));
    // A new text may have another width, so the centring from the constructor no longer holds.
    _text->setHorizontalCenter();
    _text->setVerticalCenter();
}
