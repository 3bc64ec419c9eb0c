/*
 * Draws one meal: the constructor lays out a row of fixed height with a bottom line and two texts,
 * and setView() only swaps the strings.
 */
#include "CookBookDetailViewAdapter.h"

#include "shell/JsonFields.h"

#include "toolkit/MiText.h"
#include "toolkit/ToolkitContext.h"

namespace {
constexpr double kRowHeight = 0.2;
constexpr double kTextWidth = 0.96;
} // namespace

CookBookDetailViewAdapter::CookBookDetailViewAdapter() : MiViewAdapter(1, kRowHeight) {
    setBackground(Palette::White);
    auto *line = addUI(1, 0, Palette::Border);
    line->setSize(width(), 1);
    line->update();
    line->setToParentBottom();

    _title = addText(QString(), 0.045, Palette::TextMid);
    // Half of the free width is the left margin: (1 - 0.96) / 2 = 0.02.
    _title->setLocation((1 - kTextWidth) / 2, 0.015);
    // A long text is cut at the row's end instead of running into the next one.
    _text = addText(QString(), 0.04, Palette::TextLight);
    _text->setAutoSize(false);
    _text->setWordWrap(true);
    // The box is 0.2 - 0.07 = 0.13 high and starts at 0.06, so it ends at 0.19, just inside the
    // row.
    _text->setSize(kTextWidth, kRowHeight - 0.07);
    _text->setLocation((1 - kTextWidth) / 2, 0.06);
}

void CookBookDetailViewAdapter::setView(int position) {
    const QJsonObject row = getData().at(position).toObject();
    _title->setText(JsonFields::text(row, "title"));
    _text->setText(JsonFields::text(row, "text"));
}
