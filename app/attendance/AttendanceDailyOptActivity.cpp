/*
 * Lists the children marked for one day and accepts further ones from outside. init() and the
 * strip's arrows go through showDay(), which sets _date and calls updateData(); that merges the
 * new children with the day's record in DataManager's month data, writes the result back and shows
 * it. updateData() finds the record by _date, so the date has to be set first. The screen
 * registers itself in the app context, where getInstance() looks it up.
 */
#include "AttendanceDailyOptActivity.h"

#include "AttendanceDailyOptParam.h"
#include "AttendanceDay.h"
#include "OnlineAskForLeaveActivity.h"
#include "OnlineAskForLeaveParam.h"
#include "contacts/SelectPhoneActivity.h"
#include "contacts/SelectStudentViewAdapter.h"
#include "net/api/AttendanceApi.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"
#include "widgets/DateStripUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

#include <QPointer>
#include <QSet>

namespace {
struct DailyOptState {
    // A QPointer becomes null by itself when the screen is destroyed, so no destructor has to
    // clear it.
    QPointer<AttendanceDailyOptActivity> instance;
};
constexpr double kGap = 0.03;
} // namespace

AttendanceDailyOptActivity::AttendanceDailyOptActivity() {
    AppContext::get<DailyOptState>().instance = this;

    _strip = addChild(new DateStripUI(Metrics::StripHeight));
    _strip->setLocationY(Metrics::TitleBarHeight);
    _strip->prevFunc = [this] { showDay(_date.addDays(-1)); };
    _strip->nextFunc = [this] { showDay(_date.addDays(1)); };

    _choose = Styles::button(this, QStringLiteral("选择学生"));
    _choose->setBelow(_strip, kGap);
    _choose->setName(QStringLiteral("choose"));
    _choose->clickFunc = [](MiEvent &) {
        Global::openActivity<SelectPhoneActivity>(
            SelectPhoneParam{SelectPhoneParam::Several}.toParam());
    };

    MiUI *countStrip = addUI(1, Metrics::StripHeight, Palette::White);
    countStrip->setBelow(_choose, kGap);
    _count = Styles::text(countStrip, countText(0), {0.05, Palette::TextLight});
    _count->setLocationX(0.04);
    _count->setVerticalCenter();

    _list = addChild(new MiListView(1, 0.62));
    _list->setBelow(countStrip);
    _list->setAdapter<SelectStudentViewAdapter>();
    _list->itemClickFunc = [this](int position) {
        const int id = JsonFields::integer(_list->getData(position).toObject(), "id");
        Global::openActivity<OnlineAskForLeaveActivity>(OnlineAskForLeaveParam{id}.toParam());
    };
}

AttendanceDailyOptActivity *AttendanceDailyOptActivity::getInstance() {
    if (!AppContext::current())
        return nullptr;
    return AppContext::get<DailyOptState>().instance.data();
}

void AttendanceDailyOptActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("每日出勤操作"));
    const AttendanceDailyOptParam p = AttendanceDailyOptParam::fromParam(param);
    showDay(AttendanceDay::of(p.year, p.month, p.day));
}

void AttendanceDailyOptActivity::showDay(const QDate &day) {
    _date = day;
    _strip->setTitle(AttendanceDay::title(_date));
    // An empty list adds nobody: the screen then shows the day's own children, or none when the
    // month data has no record of that day.
    updateData({});
}

QString AttendanceDailyOptActivity::childKey(const QJsonObject &record) {
    const QString id = JsonFields::text(record.value(QStringLiteral("id")));
    if (!id.isEmpty())
        return QStringLiteral("id:") + id;
    // The prefixes keep ids and names apart: a record with id 12 gives "id:12", while one without
    // an id whose name is 12 gives "name:12".
    return QStringLiteral("name:") + JsonFields::text(record.value(QStringLiteral("realname")));
}

QJsonArray AttendanceDailyOptActivity::merge(const QJsonArray &given, const QJsonArray &dayInfo) {
    // Two children of one name are two children: they are told apart by id.
    QJsonArray kept;
    QSet<QString> seen;
    // The given list goes first, so its record wins over the day's. Given ids 5 and 7 and day ids
    // 7 and 9 yield 5, 7, 9, with 7 taken from the given list.
    for (const QJsonArray *part : {&given, &dayInfo}) {
        for (const QJsonValue &value : *part) {
            const QString key = childKey(value.toObject());
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept.append(value);
        }
    }
    return kept;
}

QString AttendanceDailyOptActivity::countText(qsizetype count) {
    return QStringLiteral("已选学生 - %1人").arg(count);
}

void AttendanceDailyOptActivity::updateData(const QJsonArray &records) {
    const QString key = AttendanceDay::key(_date);
    const std::optional<QJsonObject> day = DataManager::getAttendanceData(key);
    const QJsonArray kept = merge(
        records, day ? AbsenceStat::infoList(day->value(QStringLiteral("info"))) : QJsonArray());
    // Without a record of the day there is nowhere to keep the children: they are shown now, but
    // are gone once showDay() runs again.
    if (day) {
        QJsonArray &rows = *DataManager::attendanceData();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // This is a copy of the row, so the changed object has to be put back with replace();
            // the insert alone would not reach the month data.
            QJsonObject row = rows.at(i).toObject();
            if (JsonFields::text(row, "key") != key)
                continue;
            row.insert(QStringLiteral("info"), kept);
            rows.replace(i, row);
            break;
        }
    }
    _list->removeAll();
    _list->setData(kept);
    _count->setText(countText(kept.size()));
    _count->setVerticalCenter();
}
