#pragma once

#include "shell/BaseActivity.h"

class CalendarUI;

// The month calendar in attendance mode: how many children were absent on each day. A tap on
// a day opens that day's attendance.
class AttendanceDailyActivity : public BaseActivity {
    Q_OBJECT
public:
    AttendanceDailyActivity();
    void init() override;

    CalendarUI *calendar() const { return _calendar; }

private:
    CalendarUI *_calendar = nullptr;
};
