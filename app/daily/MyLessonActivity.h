#pragma once

#include "net/api/DailyApi.h"
#include "shell/BaseActivity.h"

#include <QDate>
#include <QJsonArray>

class DateStripUI;
class MiListView;

// A teacher's timetable for one day, today first: the theme, one row per time slot, the day's
// goals and the room's set-up. The arrows step a day back or on. A linked lesson opens its
// web page, a text entry the text page.
class MyLessonActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int GoalsPosition = 31;
    static constexpr int SetupPosition = 32;

    MyLessonActivity();

    void init() override;
    // The arrows: a day back (-1) or on (+1), then load.
    void step(int days);

    // "2015年12月14日        星期一".
    static QString dateText(const QDate &day);
    // The rows of a day, in entry order: {title, content: {id, title[, desc]}}. Position 0 is
    // the theme, 31 the goals, 32 the set-up; every other position takes the next time label
    // (an empty title once the labels are used up), whether or not its entry has a row.
    static QJsonArray buildRows(const LessonDay &day);

    const QDate &shownDay() const { return m_day; }
    DateStripUI *dateStrip() const { return _strip; }
    MiListView *listView() const { return _list; }

signals:
    // The day's answer has been shown.
    void loaded();

private:
    void load();
    void onItemClick(int position);

    DateStripUI *_strip = nullptr;
    MiListView *_list = nullptr;
    QDate m_day;
};
