/*
 * Shows a week out of one CookbookDetail kept in m_detail, so switching days needs no new request.
 * init() first shows an empty detail and then asks for the real one; both go through show(), which
 * stores the detail and selects day 0. Taps and loading meet in selectDay(), which moves the
 * highlight and refills the list with mealRows() of the stored detail. The cells, their texts and
 * their lines sit in arrays that share the day index.
 */
#include "CookBookDetailActivity.h"

#include "CookBookDetailViewAdapter.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

namespace {

constexpr double kTitleHeight = 0.04;
constexpr double kBarHeight = 0.1;
const char16_t *const kDays[CookBookDetailActivity::DayCount] = {u"一", u"二", u"三", u"四",
                                                                 u"五", u"六", u"日"};

// w and h are in the units of width() and height(), not the fractions addUI() takes, so a
// thickness of 1 gives a hairline.
MiUI *line(MiUI *parent, qreal w, qreal h) {
    MiUI *l = parent->addUI(0, 0, Palette::Border);
    l->setSize(w, h);
    l->update();
    return l;
}

} // namespace

CookBookDetailActivity::CookBookDetailActivity() : BaseActivity(Palette::White) {
    _title = Styles::text(this, QString(), {0.04, Palette::TextLight});
    _title->setAutoSize(false);
    _title->setSize(1, kTitleHeight);
    _title->setAlign(Qt::AlignHCenter);
    _title->setLocationY(Metrics::TitleBarHeight + 0.005);

    MiUI *bar = addUI(1, kBarHeight, Palette::White);
    bar->setLocationY(Metrics::TitleBarHeight + kTitleHeight);
    line(bar, bar->width(), 1);
    const qreal cellWidth = bar->width() / DayCount;
    for (int i = 0; i < DayCount; ++i) {
        MiUI *cell = Styles::tapZone(bar, 1.0 / DayCount, kBarHeight);
        cell->setName(QStringLiteral("week_%1").arg(i));
        // With a bar 700 wide, cellWidth is 100 and cell 3 starts at 300.
        cell->setX(cellWidth * i);
        MiText *day = Styles::text(cell, QString::fromUtf16(kDays[i]), {0.045, Palette::TextLight});
        day->setHorizontalCenter();
        day->setLocationY(0.015);
        MiText *week = Styles::text(cell, QStringLiteral("星期"), {0.035, Palette::TextLight});
        week->setHorizontalCenter();
        week->setBelow(day, 0.005);
        // Seven cells need only six separators, so the last cell gets none.
        if (i < DayCount - 1) {
            MiUI *separator = line(cell, 1, cell->height());
            separator->setX(cell->width() - 1);
        }
        MiUI *bottom = line(cell, cell->width(), 1);
        bottom->setToParentBottom();
        // i is captured by value, so each cell keeps its own day after the loop has moved on.
        cell->clickFunc = [this, i](MiEvent &) { selectDay(i); };
        _cells[i] = cell;
        _dayTexts[i] = day;
        _weekTexts[i] = week;
        _lines[i] = bottom;
    }

    _list = addChild(new MiListView(1, 0.78, false));
    _list->setLocationY(Metrics::TitleBarHeight + kTitleHeight + kBarHeight);
    _list->setAdapter<CookBookDetailViewAdapter>();
}

QString CookBookDetailActivity::mealTitle(int position) {
    static const QStringList titles = {QStringLiteral("早餐"), QStringLiteral("上午点心"),
                                       QStringLiteral("午餐"), QStringLiteral("下午点心"),
                                       QStringLiteral("晚餐"), QStringLiteral("晚上点心")};
    // value() gives an empty string for a position outside the list, where at() would be out of
    // range.
    return titles.value(position);
}

QString CookBookDetailActivity::mealText(const QString &text) {
    QString out = text;
    const qsizetype at = out.indexOf(QStringLiteral("     "));
    // Exactly five characters go: of a run of eight spaces, three stay.
    if (at >= 0)
        out.remove(at, 5);
    return out;
}

QJsonArray CookBookDetailActivity::mealRows(const CookbookDetail &detail, int day) {
    QJsonArray rows;
    // A day beyond the stored ones gives no rows, so its cell can still be selected and the list
    // is then empty.
    if (day < 0 || day >= detail.days.size())
        return rows;
    const QStringList &meals = detail.days.at(day).meals;
    for (int i = 0; i < meals.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("title"), mealTitle(i)},
                                {QStringLiteral("text"), mealText(meals.at(i))}});
    return rows;
}

void CookBookDetailActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("营养食谱"));
    const CookBookDetailParam p = CookBookDetailParam::fromParam(param);
    _title->setText(p.title);
    // Nothing of the cookbook shown before stays until this one's answer.
    show({});
    DailyApi::getRecipeCon(p.id, p.stime)
        .send(openingGuard(), [this](const ApiAnswer<CookbookDetail> &answer) {
            if (answer.refused())
                Global::showMsg(answer.msg());
            if (!answer.ok())
                return;
            show(*answer);
            emit loaded();
        });
}

void CookBookDetailActivity::show(const CookbookDetail &detail) {
    m_detail = detail;
    selectDay(0);
}

void CookBookDetailActivity::showSelected(int i, bool selected) {
    const int color = selected ? Palette::Accent : Palette::TextLight;
    _dayTexts[i]->setColor(color);
    _weekTexts[i]->setColor(color);
    _lines[i]->setVisible(!selected);
}

void CookBookDetailActivity::selectDay(int i) {
    // Checked before anything changes, because i indexes the cell arrays.
    if (i < 0 || i >= DayCount)
        return;
    // m_selected is -1 until the first selection, when there is no cell to reset. Selecting the
    // same day again is not skipped: show() relies on that to refill the list when day 0 is
    // already selected.
    if (m_selected >= 0)
        showSelected(m_selected, false);
    showSelected(i, true);
    m_selected = i;
    _list->removeAll();
    _list->setData(mealRows(m_detail, i));
}
