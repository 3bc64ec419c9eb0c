/*
 * Shows the absent children of one day and lets the strip's arrows move to the days beside it.
 * init() takes the first day's children ready-made from the param and keeps the result's records
 * in m_records; from then on the arrows look each day up there through dayEntries(). Both ways end
 * in showDay(), which also stores the day in _date, the starting point of the next step.
 */
#include "AbSenceResultDetailActivity.h"

#include "AbSenceResultDetailParam.h"
#include "AbSenceResultDetailViewAdapter.h"
#include "AttendanceDay.h"
#include "net/api/AttendanceApi.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"
#include "widgets/DateStripUI.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

AbSenceResultDetailActivity::AbSenceResultDetailActivity() {
    _caption = Styles::captionStrip(this);
    _caption->setLocationY(Metrics::TitleBarHeight);
    _strip = addChild(new DateStripUI(Metrics::StripHeight));
    _strip->setBorder(Palette::Border, 1, 0);
    _strip->setBelow(_caption);
    _strip->prevFunc = [this] {
        // Both arguments are worked out before showDay() changes _date, so they name the same day.
        showDay(_date.addDays(-1), dayEntries(m_records, _date.addDays(-1)));
    };
    _strip->nextFunc = [this] {
        showDay(_date.addDays(1), dayEntries(m_records, _date.addDays(1)));
    };
    _list = addChild(new MiListView(1, 0.76));
    _list->setBelow(_strip);
    _list->setY(_list->y() + 1);
    _list->setAdapter<AbSenceResultDetailViewAdapter>();
}

QJsonArray AbSenceResultDetailActivity::dayEntries(const QJsonArray &records, const QDate &day) {
    const QString key = AttendanceDay::key(day);
    for (const QJsonValue &value : records) {
        // The search ends at the first record with the day's key; a second record of that day
        // would not be shown.
        const QJsonObject record = value.toObject();
        if (JsonFields::text(record, "key") == key)
            return AbsenceStat::infoList(record.value(QStringLiteral("info")));
    }
    return {};
}

MiText *AbSenceResultDetailActivity::captionText() const {
    return Styles::captionOf(_caption);
}

void AbSenceResultDetailActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("缺勤人次统计结果"));
    const AbSenceResultDetailParam p = AbSenceResultDetailParam::fromParam(param);
    captionText()->setText(p.sTitle);
    m_records = p.list;
    showDay(AttendanceDay::of(p.year, p.month, p.day), p.data);
}

void AbSenceResultDetailActivity::showDay(const QDate &day, const QJsonArray &entries) {
    _date = day;
    _strip->setTitle(AttendanceDay::title(_date));
    _list->removeAll();
    _list->setData(entries);
}
