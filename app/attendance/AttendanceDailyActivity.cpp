/*
 * Puts a calendar under the title bar and turns a tap on a day into the opening of that day's
 * screen.
 */
#include "AttendanceDailyActivity.h"

#include "AttendanceDailyOptActivity.h"
#include "AttendanceDailyOptParam.h"
#include "AttendanceDailyParam.h"
#include "shell/Global.h"
#include "shell/Metrics.h"
#include "widgets/CalendarUI.h"

AttendanceDailyActivity::AttendanceDailyActivity() {
    _calendar = addChild(new CalendarUI(CalendarUI::Attendance));
    _calendar->setLocationY(Metrics::TitleBarHeight);
    _calendar->cellClickFunc = [this](int day) {
        // The callback hands over only the day; year and month are read at the tap, so they match
        // the month then shown.
        Global::openActivity<AttendanceDailyOptActivity>(
            AttendanceDailyOptParam{_calendar->getYear(), _calendar->getMonth(), day}.toParam());
    };
}

void AttendanceDailyActivity::init() {
    BaseActivity::init();
    setTitle(AttendanceDailyParam::fromParam(param).title);
    _calendar->init();
}
