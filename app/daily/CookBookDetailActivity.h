#pragma once

#include "CookBookDetailParam.h"
#include "net/api/DailyApi.h"
#include "shell/BaseActivity.h"

#include <QJsonArray>
#include <array>

class MiListView;
class MiText;

// One weekly cookbook: a bar of the seven days, Monday first, and the chosen day's meals from
// breakfast to the evening snack.
class CookBookDetailActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int DayCount = 7;

    CookBookDetailActivity();

    void init() override;
    // Shows day i (0 Monday ... 6 Sunday), as a tap on its cell does.
    void selectDay(int i);
    // Shows a cookbook's days, Monday selected (what the answer to the opening does).
    void show(const CookbookDetail &detail);

    // "早餐", "上午点心", "午餐", "下午点心", "晚餐", "晚上点心"; a seventh meal has none.
    static QString mealTitle(int position);
    // The meal text with its first run of five spaces taken out; later runs stay.
    static QString mealText(const QString &text);
    // The rows of day i ({title, text}); none when the cookbook has i days or fewer.
    static QJsonArray mealRows(const CookbookDetail &detail, int day);

    int selectedDay() const { return m_selected; }
    MiUI *dayCell(int i) const { return _cells.at(i); }
    MiText *dayText(int i) const { return _dayTexts.at(i); }
    MiUI *dayLine(int i) const { return _lines.at(i); }
    MiText *titleText() const { return _title; }
    MiListView *listView() const { return _list; }
    const CookbookDetail &detail() const { return m_detail; }

signals:
    // The cookbook's days have arrived and the first is shown.
    void loaded();

private:
    void showSelected(int i, bool selected);

    MiText *_title = nullptr;
    std::array<MiUI *, DayCount> _cells{};
    std::array<MiText *, DayCount> _dayTexts{};
    std::array<MiText *, DayCount> _weekTexts{};
    std::array<MiUI *, DayCount> _lines{};
    MiListView *_list = nullptr;
    CookbookDetail m_detail;
    int m_selected = -1;
};
