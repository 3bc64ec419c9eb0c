#pragma once

#include "shell/BaseActivity.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

class DateStripUI;
class MiButton;
class MiListView;
class MiText;

// One day's attendance, "每日出勤操作": the children absent that day from the month the
// calendar loaded, and those the teacher adds through the child picker; a tap on a child
// opens the leave form for it. Reachable while closed through getInstance().
class AttendanceDailyOptActivity : public BaseActivity {
    Q_OBJECT
public:
    AttendanceDailyOptActivity();
    // The screen (the last one built); null while none exists.
    static AttendanceDailyOptActivity *getInstance();

    void init() override;
    // Adds the children to the shown day's list and shows it. The day's record in the month
    // cache keeps them, so they stay listed while that month is held; nothing is sent.
    void updateData(const QJsonArray &records);

    // The given children in their order, then the day's: the first record of each child.
    static QJsonArray merge(const QJsonArray &given, const QJsonArray &dayInfo);
    // What makes two records the same child: the id, or the name for a record without one.
    static QString childKey(const QJsonObject &record);
    // "已选学生 - 4人".
    static QString countText(qsizetype count);

    QDate date() const { return _date; }
    DateStripUI *dateStrip() const { return _strip; }
    MiButton *chooseButton() const { return _choose; }
    MiText *countLabel() const { return _count; }
    MiListView *listView() const { return _list; }

private:
    void showDay(const QDate &day);

    QDate _date;
    DateStripUI *_strip = nullptr;
    MiButton *_choose = nullptr;
    MiText *_count = nullptr;
    MiListView *_list = nullptr;
};
