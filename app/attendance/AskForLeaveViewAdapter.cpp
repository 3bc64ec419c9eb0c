/*
 * Fills a list row with two texts taken from a leave record. The constructor creates both labels
 * empty, and setView() gives them their text and then their place. titleText() and dateText() need
 * only the record, so they also work without a row.
 */
#include "AskForLeaveViewAdapter.h"

#include "shell/CommonFunc.h"
#include "shell/JsonFields.h"

#include "toolkit/MiText.h"
#include "toolkit/Palette.h"

namespace {
constexpr double kRowHeight = 0.07;
constexpr double kInset = 0.025;
} // namespace

AskForLeaveViewAdapter::AskForLeaveViewAdapter() : MiViewAdapter(1, kRowHeight) {
    addUI(1, kRowHeight, Palette::White, Palette::Border);
    _title = addText(QString(), 0.045, Palette::TextMid);
    _title->setLocationX(kInset);
    _date = addText(QString(), 0.045, Palette::TextMid);
}

QString AskForLeaveViewAdapter::titleText(const QJsonObject &record) {
    return JsonFields::text(record, "realname") + QStringLiteral("的请假申请");
}

QString AskForLeaveViewAdapter::dateText(const QJsonObject &record) {
    return CommonFunc::unixToDate(JsonFields::stamp(record, "dateline"));
}

void AskForLeaveViewAdapter::setView(int position) {
    const QJsonObject record = getData().at(position).toObject();
    _title->setText(titleText(record));
    _title->setVerticalCenter();
    _date->setText(dateText(record));
    // The distance from the right edge depends on the label's width, so the date is placed after
    // its text is set.
    _date->setToParentRight(-kInset);
    _date->setVerticalCenter();
}
