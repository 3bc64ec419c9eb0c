/*
 * Keeps three plain counters for the year, the zero-based month and the day, and derives the shown
 * date from them. An arrow tap goes to onArrow, which moves one counter, and on to showValues,
 * which recomputes _date and rewrites the three texts; onConfirm reports that _date. init resets
 * the counters, so no earlier choice survives into a new showing.
 */
#include "SelectCalendarDialog.h"

#include "shell/CommonFunc.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kPanelW = 0.67;
constexpr double kPanelH = 0.33;
constexpr double kColumnTop = 0.03;
constexpr double kColumnH = 0.18;
constexpr double kArrowW = 0.08;
constexpr double kValueH = 0.06;
constexpr double kButtonH = 0.08;

} // namespace

SelectCalendarDialog::SelectCalendarDialog() : BaseDialog(kPanelW, kPanelH) {
    setBackground(Palette::White);
    _yearText = addColumn(0.03, 0.18, 1, QStringLiteral("年"));
    _monthText = addColumn(0.29, 0.1, 2, QStringLiteral("月"));
    _dayText = addColumn(0.47, 0.1, 3, QStringLiteral("日"));

    auto *confirm = addButton(QStringLiteral("确定"), kPanelW, kButtonH, Palette::White, -1, 1, 0);
    confirm->setTextColor(Palette::TextMid);
    confirm->setToParentBottom();
    // The grey line along the button's top edge.
    confirm->addUI(kPanelW, 1.0 / Global::stageHeight(), Palette::Border);
    confirm->clickFunc = [this](MiEvent &e) { onConfirm(e); };
    m_confirm = confirm;
}

// Returns the value text for the caller to keep. The index becomes the last character of both
// arrows' names, where onArrow reads it back, so it must be a single digit.
MiText *SelectCalendarDialog::addColumn(double left, double width, int index, const QString &unit) {
    MiUI *column = addUI(width, kColumnH);
    column->setLocation(left, kColumnTop);

    // The arrows' tap zones span the column, so a finger need not hit the thin chevron.
    auto addArrow = [&](const QString &name, const QString &drawable) {
        MiUI *zone = Styles::hotZone(column, qMax(width, kArrowW), kValueH);
        zone->setHorizontalCenter();
        zone->setName(name + QString::number(index));
        MiImage *picture = zone->addImage(kArrowW, kValueH);
        picture->setDrawable(drawable);
        picture->setHorizontalCenter();
        picture->setVerticalCenter();
        zone->setButtonMode(true);
        zone->clickFunc = [this](MiEvent &e) { onArrow(e); };
        m_arrows.insert(zone->name(), zone);
        return zone;
    };
    addArrow(QStringLiteral("up"), QStringLiteral("drawable_ic_goUp"));
    addArrow(QStringLiteral("down"), QStringLiteral("drawable_ic_goDown"))->setToParentBottom();

    MiUI *box = column->addUI(width, kValueH, -1, Palette::Border);
    box->setVerticalCenter();
    MiText *value = box->addText(QString(), 0.05, Palette::TextMid);
    // A fixed size with centred alignment keeps the digits in the middle of the box, so showValues
    // need not place them again.
    value->setAutoSize(false);
    value->setSize(width, 0.04);
    value->setAlign(QStringLiteral("center"));
    value->setVerticalCenter();

    MiText *label = addText(unit, 0.05, Palette::TextLight);
    // The unit's right edge lands 0.06 past the column: for the year at 0.03 + 0.18 + 0.06 = 0.27,
    // just short of the month column at 0.29.
    label->setX(Global::calW(left + width + 0.06) - label->width());
    label->setY(column->y() + column->height() / 2 - label->height() / 2);
    return value;
}

// An unknown name gives nullptr, the default value of the hash.
MiUI *SelectCalendarDialog::arrow(const QString &name) const {
    return m_arrows.value(name);
}

QDate SelectCalendarDialog::normalise(int year, int month0, int day) {
    // Whole years first, so that a month counter far from 0..11 stays cheap and exact.
    const int carry = month0 >= 0 ? month0 / 12 : -((11 - month0) / 12);
    // The carry rounds down: month0 -1 gives carry -1 and December of the year before, 12 gives
    // carry 1 and January of the next. What remains is 0..11, so the month passed here is 1..12.
    const QDate first(year + carry, month0 - carry * 12 + 1, 1);
    // Counting on from the first lets the day leave the month: day 31 in April becomes 1 May.
    return first.addDays(qint64(day) - 1);
}

void SelectCalendarDialog::init() {
    const QDate now = CommonFunc::today();
    _year = now.year();
    // QDate counts months from 1, the counter from 0.
    _month = now.month() - 1;
    _day = now.day();
    showValues();
}

void SelectCalendarDialog::showValues() {
    // The counters are not written back. From 31 January, one month forward keeps the day at 31
    // and shows 3 March (2 March in a leap year), and another shows 31 March.
    _date = normalise(_year, _month, _day);
    _yearText->setText(QString::number(_date.year()));
    _monthText->setText(QString::number(_date.month()));
    _dayText->setText(QString::number(_date.day()));
}

void SelectCalendarDialog::onArrow(MiEvent &e) {
    const QString name = e.currentName();
    const int step = name.startsWith(QLatin1String("up")) ? -1 : 1;
    // The name alone carries direction and column: "down2" gives step 1 and case 2.
    switch (name.right(1).toInt()) {
    case 1:
        _year += step;
        break;
    case 2:
        _month += step;
        break;
    case 3:
        _day += step;
        break;
    default:
        return;
    }
    showValues();
}

void SelectCalendarDialog::onConfirm(MiEvent &) {
    const QDate chosen = _date;
    // Closed first, so that the callback may show another dialog.
    close();
    if (selectedFunc) {
        // Calling a copy keeps the function alive while it runs, even if the callback replaces
        // selectedFunc.
        auto func = selectedFunc;
        func({chosen.year(), chosen.month(), chosen.day()});
    }
}
