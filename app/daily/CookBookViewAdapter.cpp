/*
 * Draws one row of the list; setView() places the texts anew after setting them, since the date's
 * left edge depends on how wide its text is.
 */
#include "CookBookViewAdapter.h"

#include "shell/CommonFunc.h"
#include "shell/JsonFields.h"

#include "toolkit/MiText.h"

namespace {
constexpr double kTextSize = 0.042;
} // namespace

CookBookViewAdapter::CookBookViewAdapter() : MiViewAdapter(1, 0.07) {
    setBackground(Palette::White);
    setBorderColor(Palette::Border);
    _title = addText(QString(), kTextSize, Palette::TextMid);
    _title->setLocationX(0.04);
    _date = addText(QString(), kTextSize * 0.85, Palette::TextMid);
}

QString CookBookViewAdapter::cutTitle(const QString &title) {
    // left() returns a shorter title whole.
    return title.left(MaxTitle);
}

void CookBookViewAdapter::setView(int position) {
    const QJsonObject row = getData().at(position).toObject();
    _title->setText(cutTitle(JsonFields::text(row, "title")));
    _title->setVerticalCenter();
    // The date comes from dateline, not from the stime that the list passes to the detail page.
    _date->setText(CommonFunc::unixToDate(JsonFields::stamp(row, "dateline")));
    _date->setToParentRight(-0.04);
    _date->setVerticalCenter();
}
