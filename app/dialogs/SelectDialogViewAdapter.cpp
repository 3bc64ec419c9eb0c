/*
 * Builds the row's box and text once; setView then only swaps the text for the given position.
 */
#include "SelectDialogViewAdapter.h"

#include "OptionText.h"

#include "toolkit/MiText.h"

SelectDialogViewAdapter::SelectDialogViewAdapter() : MiViewAdapter(0.8, 0.07) {
    addUI(0.8, 0.07, Palette::White, Palette::Border, 1);
    _text = addText(QString(), 0.05, Palette::TextMid);
    _text->setLocationX(0.02);
    _text->setVerticalCenter();
}

void SelectDialogViewAdapter::setView(int position) {
    _text->setText(OptionText::of(getData().at(position)));
    // Centred again because the text has just changed.
    _text->setVerticalCenter();
}
