/*
 * Draws one row of the clock-in list. The constructor lays out a fixed heading and an empty line
 * under it; setView() then fills that line from the record at the row's position, using line() for
 * the wording.
 */
#include "CardInfoViewAdapter.h"

#include "net/api/AccountApi.h"
#include "shell/CommonFunc.h"
#include "shell/Metrics.h"

#include "toolkit/MiText.h"
#include "toolkit/Palette.h"

namespace {
constexpr double kInset = 0.025;
} // namespace

CardInfoViewAdapter::CardInfoViewAdapter() : MiViewAdapter(1, Metrics::StripHeight) {
    addUI(1, Metrics::StripHeight, Palette::White, Palette::Border);
    _head = addText(QStringLiteral("Kidlark提醒您"), 0.04, Palette::TextMid);
    _head->setLocation(kInset, 0.01);
    _line = addText(QString(), 0.045, Palette::Text);
    _line->setLocationX(kInset);
    _line->setBelow(_head, 0.003);
}

QString CardInfoViewAdapter::line(const QJsonObject &record) {
    const CardRecord r = CardRecord::fromJson(record);
    return QStringLiteral("您的孩子") + r.realname + QStringLiteral("于") +
           CommonFunc::unixToTime(r.dateline) + QStringLiteral("打卡");
}

// The heading is the same for each record, so only the second line depends on the position.
void CardInfoViewAdapter::setView(int position) {
    _line->setText(line(getData().at(position).toObject()));
}
