/*
 * Draws one row of the adapter's data: the constructor builds the strip and its text once, and
 * setView() fills in the name for a position and centres it again.
 */
#include "SelectStudentViewAdapter.h"

#include "shell/JsonFields.h"
#include "shell/Metrics.h"

#include "toolkit/MiText.h"
#include "toolkit/Palette.h"

#include <QJsonObject>

SelectStudentViewAdapter::SelectStudentViewAdapter() : MiViewAdapter(1, Metrics::StripHeight) {
    addUI(1, Metrics::StripHeight, Palette::White, Palette::Border);
    _name = addText(QString(), 0.05, Palette::TextMid);
    _name->setLocationX(0.04);
}

void SelectStudentViewAdapter::setView(int position) {
    _name->setText(JsonFields::text(getData().at(position).toObject(), "realname"));
    _name->setVerticalCenter();
}
